// The tags of a game that tell where, when and by whom it was played.
#include "record/details.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The longest tag value the PDN reader takes back.
const size_t MAX_DETAIL_BYTES = 4095;

// Ties a tag name to its field through a pointer to member, so that reading, writing and checking
// can all loop over one table.
struct TDetailTag {
    const char* name;
    std::string TGameDetails::*value;
};
// The order counts: new tags are appended in it, and the first overlong field in it is the one
// reported.
const TDetailTag DETAIL_TAGS[] = {
    {"Event", &TGameDetails::event}, {"Site", &TGameDetails::site},
    {"Date", &TGameDetails::date},   {"Round", &TGameDetails::round},
    {"Black", &TGameDetails::black}, {"White", &TGameDetails::white},
};

bool IsDigitOrUnknown(char c) {
    return (c >= '0' && c <= '9') || c == '?';
}

}  // namespace

// If a tag is repeated, the last one wins; a missing tag leaves its field as TGameDetails starts
// it.
TGameDetails DetailsOfTags(const std::vector<TPdnTag>& tags) {
    TGameDetails details;
    for (const TDetailTag& d : DETAIL_TAGS)
        for (const TPdnTag& tag : tags)
            if (tag.name == d.name) details.*d.value = tag.value;
    return details;
}

// Tags outside the table keep their value and order. A known detail replaces its tag's value in
// place or is appended.
void SetDetailTags(std::vector<TPdnTag>& tags, const TGameDetails& details) {
    for (const TDetailTag& d : DETAIL_TAGS) {
        const std::string& value = details.*d.value;
        auto same = [&d](const TPdnTag& tag) { return tag.name == d.name; };
        if (!IsKnownDetail(value)) {
            // Removes repeated tags of the name as well, so that none brings an old value back at
            // the next reading.
            std::erase_if(tags, same);
            continue;
        }
        const auto found = std::find_if(tags.begin(), tags.end(), same);
        if (found != tags.end())
            found->value = value;
        else
            tags.push_back({d.name, value});
    }
}

std::string PdnDate(const std::tm& day) {
    char text[48];
    // tm_year counts from 1900 and tm_mon from 0: 127, 0 and 5 give 2027.01.05.
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", day.tm_year + 1900, day.tm_mon + 1,
                  day.tm_mday);
    return text;
}

bool IsKnownDetail(const std::string& value) {
    return !value.empty() && value != "?" && value != "????.??.??";
}

bool HasKnownDetails(const TGameDetails& details) {
    for (const TDetailTag& d : DETAIL_TAGS)
        if (IsKnownDetail(details.*d.value)) return true;
    return false;
}

std::string PlayersText(const TGameDetails& details) {
    const bool black = IsKnownDetail(details.black), white = IsKnownDetail(details.white);
    if (!black && !white) return "";
    // A missing name is replaced by its colour: with only black known, as "A", the result is "A -
    // White".
    return (black ? details.black : "Black") + " - " + (white ? details.white : "White");
}

std::string OccasionText(const TGameDetails& details) {
    std::string text;
    // The comma goes before each part but the first, so details left out leave no gap: event "Cup"
    // and round "3" give "Cup, round 3".
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (IsKnownDetail(details.event)) add(details.event);
    if (IsKnownDetail(details.site)) add(details.site);
    if (IsKnownDetail(details.round)) add("round " + details.round);
    if (IsKnownDetail(details.date)) add(details.date);
    return text;
}

// Returns the first problem as text to show, or an empty string if there is none. Lengths come
// first, so an overlong date gets the length message.
std::string DetailsProblem(const TGameDetails& details) {
    for (const TDetailTag& d : DETAIL_TAGS)
        if ((details.*d.value).size() > MAX_DETAIL_BYTES)
            return std::string(d.name) + " is too long: at most " +
                   std::to_string(MAX_DETAIL_BYTES) + " bytes";
    const std::string& date = details.date;
    if (date.empty() || date == "?") return "";
    // The size test has to stay in front, as it makes the fixed positions after it valid. Only the
    // form is tested, not whether the day exists.
    const bool form = date.size() == 10 && date[4] == '.' && date[7] == '.' &&
                      std::all_of(date.begin(), date.begin() + 4, IsDigitOrUnknown) &&
                      std::all_of(date.begin() + 5, date.begin() + 7, IsDigitOrUnknown) &&
                      std::all_of(date.begin() + 8, date.end(), IsDigitOrUnknown);
    if (!form)
        return "The date is written YYYY.MM.DD, with ? for each digit not known: 2027.01.05, "
               "or 1999.??.?? for a year alone.";
    return "";
}
