#include "egdb/probe.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "core/movegen.h"
#include "egdb/cache.h"
#include "egdb/egdb.h"
#include "tests/egdb/built.h"

namespace {

// Squares run from 10 to 44 with gaps at 18, 27 and 36, which stay BORDER like the rim: 35 - 3 =
// 32 playable squares.
void EmptyBoard(int* board) {
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
    for (int s = 10; s <= 44; s++)
        if (s != 18 && s != 27 && s != 36) board[s] = EMPTY;
}

class EgdbInstalled : public testing::Test {
  protected:
    // Runs after a failed ASSERT too, so no installed set or pointer to a test's local TEgdb
    // reaches the next test.
    void TearDown() override { EgdbInstall(nullptr); }
};

// Every two-piece position, either side to move: the installed databases answer what the set
// itself holds, the distance of a win or loss (too short to be kept there) and the level of
// its unit included.
TEST_F(EgdbInstalled, TheProbeGivesTheValueAndDistanceOfTheInstalledSet) {
    const std::string dir = TBuiltDatabases::Folder(2);
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(dir, problems), 2);
    ASSERT_EQ(EgdbInstall(dir, problems), 2);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(EgdbPieces(), 2);
    const int pieces[] = {WKING, WMAN};
    int decided = 0;
    std::set<int> levels;
    for (int piece : pieces)
        for (int a = 10; a <= 44; a++)
            for (int b = 10; b <= 44; b++) {
                int board[BOARD_SIZE];
                EmptyBoard(board);
                if (a == b || board[a] == BORDER || board[b] == BORDER) continue;
                board[a] = piece;
                board[b] = BKING;
                for (TPlayer side : {WHITE, BLACK}) {
                    int distance = -1, level = -1;
                    const TEgdbValue value = db.Probe(board, side, &distance, &level);
                    const TEgdbResult result = EgdbProbe(board, side);
                    ASSERT_EQ(result.value, value) << a << " " << b << " " << side;
                    ASSERT_EQ(result.distance, distance) << a << " " << b << " " << side;
                    ASSERT_EQ(result.level, level) << a << " " << b << " " << side;
                    EXPECT_EQ(result.Known(), value != EGDB_UNKNOWN);
                    decided += result.Known();
                    if (result.Known()) levels.insert(result.level);
                }
            }
    EXPECT_GT(decided, 0);
    // A king against a man, or against a king: units of more than one level.
    EXPECT_GT(levels.size(), 1u);
    EXPECT_EQ(levels.count(0), 0u);

    // More pieces than the set covers.
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    EXPECT_FALSE(EgdbProbe(board, BLACK).Known());
}

TEST_F(EgdbInstalled, AFolderWithoutSlicesLeavesNoneInstalled) {
    std::vector<std::string> problems;
    ASSERT_EQ(EgdbInstall(TBuiltDatabases::Folder(2), problems), 2);
    EXPECT_EQ(EgdbInstall("/nonexistent/egdb", problems), 0);
    // The list is shared by both calls, so the good install must have added nothing and the failed
    // one exactly one entry.
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(EgdbPieces(), 0);
    int board[BOARD_SIZE];
    EmptyBoard(board);
    board[14] = BKING;
    board[30] = WKING;
    const TEgdbResult result = EgdbProbe(board, BLACK);
    EXPECT_EQ(result.value, EGDB_UNKNOWN);
    EXPECT_EQ(result.distance, 0);
}

// Databases opened by the caller serve while installed; installing none ends that.
TEST_F(EgdbInstalled, DatabasesOpenedByTheCallerServeUntilNoneIsInstalled) {
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(TBuiltDatabases::Folder(2), problems), 2);
    int board[BOARD_SIZE];
    EmptyBoard(board);
    board[14] = BKING;
    board[30] = WKING;
    EgdbInstall(&db);
    EXPECT_EQ(EgdbPieces(), 2);
    EXPECT_EQ(EgdbProbe(board, BLACK).value, db.Probe(board, BLACK));
    EgdbInstall(nullptr);
    EXPECT_EQ(EgdbPieces(), 0);
    EXPECT_FALSE(EgdbProbe(board, BLACK).Known());
    // A TEgdb that was never opened counts as no databases, though the pointer is not null.
    TEgdb closed;
    EgdbInstall(&closed);
    EXPECT_EQ(EgdbPieces(), 0);
}

// Every position of up to `pieces` pieces, the mover to move.
std::vector<std::array<int, BOARD_SIZE>> EveryPosition(int pieces) {
    std::vector<std::array<int, BOARD_SIZE>> boards;
    for (int n = 1; n <= pieces; n++)
        for (const TSliceKey& key : EgdbSlices(n)) {
            const TSliceIndex index(key);
            for (uint64_t i = 0; i < index.Size(); i++) {
                TEgdbPosition p;
                index.Position(i, p);
                EgdbToBoard(p, boards.emplace_back().data());
            }
        }
    return boards;
}

// What one folder answers for each position, opened alone after an emptied cache.
std::vector<TEgdbResult> FreshProbes(const std::string& dir,
                                     const std::vector<std::array<int, BOARD_SIZE>>& boards) {
    EgdbCache().Clear();
    TEgdb db;
    std::vector<std::string> problems;
    db.Open(dir, problems);
    std::vector<TEgdbResult> results(boards.size());
    for (size_t i = 0; i < boards.size(); i++)
        results[i].value = db.Probe(boards[i].data(), BLACK, &results[i].distance);
    return results;
}

// Two folders whose slices are numbered differently (one holds every slice, the other the
// kings-only ones), given in turn as the program's databases: the count of openings is taken
// from a first opening, whose blocks stay in the cache, to just before where a count of 16, 32
// or 48 bits wraps, and on past it. Each opening answers exactly what its folder alone does.
TEST_F(EgdbInstalled, FoldersOpenedInTurnPastWhereACountWrapsAnswerForThemselvesOnly) {
    const int pieces = 3;
    const std::string folders[2] = {TBuiltDatabases::Folder(pieces),
                                    TBuiltDatabases::Folder(pieces, 0)};
    const std::vector<std::array<int, BOARD_SIZE>> boards = EveryPosition(pieces);
    const std::vector<TEgdbResult> fresh[2] = {FreshProbes(folders[0], boards),
                                               FreshProbes(folders[1], boards)};
    size_t differ = 0;
    for (size_t i = 0; i < boards.size(); i++) differ += fresh[0][i].value != fresh[1][i].value;
    ASSERT_GT(differ, 0u) << "the two folders must answer differently somewhere";

    // Probes every position through the installed databases; the number that differ from
    // the folder's own answers.
    const auto wrongAfterInstalling = [&](int f) {
        std::vector<std::string> problems;
        EXPECT_EQ(EgdbInstall(folders[f], problems), pieces) << folders[f];
        size_t wrong = 0;
        for (size_t i = 0; i < boards.size(); i++) {
            const TEgdbResult got = EgdbProbe(boards[i].data(), BLACK);
            wrong += got.value != fresh[f][i].value || got.distance != fresh[f][i].distance;
        }
        return wrong;
    };
    for (const int bits : {16, 32, 48}) {
        const uint64_t wrap = uint64_t(1) << bits;
        EgdbCache().Clear();
        TEgdb::SetOpeningsForTest(0);
        EXPECT_EQ(wrongAfterInstalling(0), 0u) << "the first opening";
        TEgdb::SetOpeningsForTest(wrap - 2);
        for (uint64_t opening = wrap - 1; opening <= wrap + 3; opening++) {
            const int f = int((opening - wrap) & 1);
            EXPECT_EQ(wrongAfterInstalling(f), 0u)
                << "opening " << opening << " (" << bits << " bits wrap at " << wrap << ") of "
                << (f == 0 ? "every slice" : "the kings-only slices");
        }
    }
}

}  // namespace
