// The three-move openings quorl ships: every three-ply start the match runner plays, in its
// order and numbered as it numbers them, each a PDN game the window's reader takes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movetext.h"
#include "record/pdn.h"
#include "tools/match/openings.h"

namespace {

// The file as the openings make it: one game a start, its number in its event.
std::string OpeningsFileText() {
    std::ostringstream out;
    const std::vector<TOpening> openings = ThreePlyOpenings();
    for (size_t i = 0; i < openings.size(); i++) {
        const std::vector<std::string>& m = openings[i].moves;
        if (i > 0) out << '\n';
        out << "[Event \"Three-move opening " << i + 1 << "\"]\n[Result \"*\"]\n\n1. " << m[0]
            << ' ' << m[1] << " 2. " << m[2] << " *\n";
    }
    return out.str();
}

std::string FileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ThreeMoveOpeningsFile, HoldsEveryThreePlyStartInTheMatchRunnersOrder) {
    const std::string expected = OpeningsFileText();
    const std::string shipped = FileText(OPENINGS_FILE);
    if (shipped != expected) {
        // What the file should hold, to put in its place once the change is meant.
        std::ofstream("three-move-openings.pdn", std::ios::binary) << expected;
        FAIL() << OPENINGS_FILE << " differs from the openings; the expected file is written "
               << "to three-move-openings.pdn in the test's working folder";
    }
}

TEST(ThreeMoveOpeningsFile, EveryGameReadsBackAsItsOpening) {
    const std::vector<TOpening> openings = ThreePlyOpenings();
    const std::vector<TPdnGame> games = ReadPdnGames(FileText(OPENINGS_FILE));
    ASSERT_EQ(games.size(), openings.size());
    for (size_t i = 0; i < games.size(); i++) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(games[i].error, "");
        EXPECT_EQ(games[i].number, int(i + 1));
        ASSERT_NE(games[i].Tag("Event"), nullptr);
        EXPECT_EQ(*games[i].Tag("Event"), "Three-move opening " + std::to_string(i + 1));
        TPosition start;
        start.Set(games[i].initialBoard, games[i].initialSide);
        EXPECT_EQ(FormatFen(start), FormatFen(openings[i].start));
        ASSERT_EQ(games[i].moves.size(), 3u);
        for (size_t k = 0; k < 3; k++)
            EXPECT_EQ(FullMoveText(games[i].moves[k].data()), openings[i].moves[k]);
    }
}

}  // namespace
