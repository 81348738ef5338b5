// The details of a game among its PDN tags, the lines that name them, and what a PDN reader
// would refuse.
#include "record/details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GameDetails, AreReadFromTheTagsAndPutBackInPlaceLeavingTheOthers) {
    // Round is left out and Date is "?", so the reading below shows both kinds of unknown: a
    // missing tag gives an empty text, while a "?" is kept as it stands.
    std::vector<TPdnTag> tags = {{"Event", "Club"},   {"Annotator", "x"}, {"Black", "Smith"},
                                 {"Date", "?"},       {"White", "Jones"}, {"Result", "1-0"},
                                 {"Site", "Lakeside"}};
    TGameDetails details = DetailsOfTags(tags);
    EXPECT_EQ(details.event, "Club");
    EXPECT_EQ(details.site, "Lakeside");
    EXPECT_EQ(details.date, "?");
    EXPECT_EQ(details.round, "");
    EXPECT_EQ(details.black, "Smith");
    EXPECT_EQ(details.white, "Jones");

    // A changed value in its place, a new one at the end, an unknown one taken out.
    details.event = "Club open";
    details.round = "2";
    details.date = "2027.01.05";
    // Both ways of saying unknown, "?" here and the empty text for White below, take the tag out
    // of the list.
    details.site = "?";
    details.white = "";
    SetDetailTags(tags, details);
    // Seven tags lose Site and White and gain Round, which makes six. Annotator is no detail and
    // keeps its place between Event and Black.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Event", "Club open"}, {"Annotator", "x"}, {"Black", "Smith"},
        {"Date", "2027.01.05"}, {"Result", "1-0"},  {"Round", "2"}};
    ASSERT_EQ(tags.size(), expected.size());
    for (size_t i = 0; i < tags.size(); i++) {
        EXPECT_EQ(tags[i].name, expected[i].first) << i;
        EXPECT_EQ(tags[i].value, expected[i].second) << i;
    }
    // What was taken out reads back as missing.
    details.site = "";
    EXPECT_EQ(DetailsOfTags(tags), details);
}

TEST(GameDetails, NameThePlayersBlackFirstAndTheKnownPartsOfTheOccasion) {
    const struct {
        TGameDetails details;
        const char* players;
        const char* occasion;
    } cases[] = {
        {{}, "", ""},
        {{"?", "?", "????.??.??", "?", "?", "?"}, "", ""},
        {{"Club open", "Lakeside", "2027.01.05", "2", "Smith", "Jones"},
         "Smith - Jones",
         "Club open, Lakeside, round 2, 2027.01.05"},
        {{"", "", "1999.??.??", "", "", "Jones"}, "Black - Jones", "1999.??.??"},
        {{"", "Hall", "", "3", "Smith", ""}, "Smith - White", "Hall, round 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayersText(c.details), c.players) << c.occasion;
        EXPECT_EQ(OccasionText(c.details), c.occasion) << c.players;
        // Details count as known exactly when at least one of the two texts has something in it.
        EXPECT_EQ(HasKnownDetails(c.details), *c.players != 0 || *c.occasion != 0);
    }
}

TEST(GameDetails, ADateOutOfTheReadersFormOrAnOverlongValueIsRefusedWithItsReason) {
    // The accepted form has four places, two and two with dots between, and question marks may
    // fill a part. "2027.1.5" fails for its missing zeros and "2027.01.05 " for the blank at its
    // end. An empty date or a single "?" passes as unknown.
    const struct {
        const char* date;
        bool refused;
    } dates[] = {
        {"", false},           {"?", false},          {"2027.01.05", false},
        {"1999.??.??", false}, {"????.??.??", false}, {"5 January 2027", true},
        {"2027-01-05", true},  {"2027.1.5", true},    {"2027.01.05 ", true},
        {"20270105", true},
    };
    for (const auto& d : dates) {
        TGameDetails details;
        details.date = d.date;
        const std::string problem = DetailsProblem(details);
        EXPECT_EQ(!problem.empty(), d.refused) << d.date;
        if (d.refused) {
            EXPECT_NE(problem.find("YYYY.MM.DD"), std::string::npos) << problem;
        }
    }
    TGameDetails details;
    // The longest value that passes; one byte more is refused, with the tag and the limit named in
    // the reason.
    details.black = std::string(4095, 'a');
    EXPECT_EQ(DetailsProblem(details), "");
    details.black += "a";
    EXPECT_EQ(DetailsProblem(details), "Black is too long: at most 4095 bytes");
}

TEST(GameDetails, ADayIsWrittenInTheDateTagsFormPaddedWithZeros) {
    std::tm day{};
    // std::tm counts years from 1900 and months from 0, so January 2027 is year 127 and month 0.
    day.tm_year = 2027 - 1900;
    day.tm_mon = 0;  // January
    day.tm_mday = 5;
    EXPECT_EQ(PdnDate(day), "2027.01.05");
    // The year field is -901 here, and the year 999 must still fill four places.
    day.tm_year = 999 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 31;
    EXPECT_EQ(PdnDate(day), "0999.12.31");
    TGameDetails details;
    details.date = PdnDate(day);
    // What PdnDate writes has to pass the check for typed dates, padded year included.
    EXPECT_EQ(DetailsProblem(details), "");
}

}  // namespace
