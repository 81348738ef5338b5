#include "egdb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "built.h"
#include "fen.h"
#include "movegen.h"

namespace {

namespace fs = std::filesystem;

int Internal(int publicNumber) {
    const int i = 32 - publicNumber;
    return 10 + i + i / 8;
}

struct TEnding {
    const char* name;
    std::initializer_list<int> whiteKings, blackKings;
    TEgdbValue whiteToMove, blackToMove;
};

// Known results, set up with no capture for either side.
const TEnding ENDINGS[] = {
    {"two kings against one win", {5, 6}, {27}, EGDB_WIN, EGDB_LOSS},
    {"three kings against one win", {1, 2, 3}, {27}, EGDB_WIN, EGDB_LOSS},
    {"three kings against two win", {1, 2, 3}, {26, 27}, EGDB_WIN, EGDB_LOSS},
    {"three kings against two win, the two to move", {9, 10, 11}, {30, 31}, EGDB_WIN, EGDB_LOSS},
    {"a king each in the open is a draw", {14}, {23}, EGDB_DRAW, EGDB_DRAW},
    {"two kings each in the open is a draw", {13, 14}, {23, 24}, EGDB_DRAW, EGDB_DRAW},
};

TEST(EgdbEndings, ClassicEndingsHaveTheirKnownResults) {
    TEgdb db;
    std::vector<std::string> problems;
    const int pieces = SLOW_BUILD ? 4 : 5;
    ASSERT_EQ(db.Open(TBuiltDatabases::Folder(pieces, 0), problems), pieces);
    for (const TEnding& e : ENDINGS) {
        if (int(e.whiteKings.size() + e.blackKings.size()) > pieces) continue;
        int board[BOARD_SIZE];
        for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
        for (int n = 1; n <= 32; n++) board[Internal(n)] = EMPTY;
        for (int n : e.whiteKings) board[Internal(n)] = WKING;
        for (int n : e.blackKings) board[Internal(n)] = BKING;
        ASSERT_NE(TMoveGenerator.TestPos(board, WHITE), 1) << e.name;
        ASSERT_NE(TMoveGenerator.TestPos(board, BLACK), 1) << e.name;
        EXPECT_EQ(db.Probe(board, WHITE), e.whiteToMove) << e.name << ", White to move";
        EXPECT_EQ(db.Probe(board, BLACK), e.blackToMove) << e.name << ", Black to move";
    }
}

// A side left without a move loses at once, also with pieces on the board: the win that
// blocks it counts one ply.
TEST(EgdbEndings, AWinByLeavingNoMoveCountsItsOwnPly) {
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(TBuiltDatabases::Folder(4), problems), 4);
    const struct {
        const char* fen;
        TEgdbValue value;
        int distance;
    } cases[] = {
        {"B:WK29:BK14,K25,K26", EGDB_WIN, 1},  // 26-22 shuts the king in
        {"W:W10,11,12:BK4", EGDB_WIN, 1},      // a man steps in front of the king
        {"W:WK29:BK22,K25,K14", EGDB_LOSS, 0},
    };
    for (const auto& c : cases) {
        TPosition position;
        std::string error;
        ASSERT_TRUE(ParseFen(c.fen, position, error)) << c.fen << ": " << error;
        int distance = -1;
        EXPECT_EQ(db.Probe(position.Board, position.Turn, &distance), c.value) << c.fen;
        EXPECT_EQ(distance, c.distance) << c.fen;
    }
}

// Copies the two-piece databases into a fresh folder of the test's own.
std::string CopyOfTwoPieces() {
    const std::string from = TBuiltDatabases::Folder(2);
    const std::string to = TBuiltDatabases::Fresh();
    for (const auto& entry : fs::directory_iterator(from))
        fs::copy_file(entry.path(), to + "/" + entry.path().filename().string());
    return to;
}

TEST(EgdbFiles, MissingShortAndDamagedSlicesAreNamedAndLeftUnused) {
    const std::string dir = CopyOfTwoPieces();
    const TSliceKey kings{0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN};  // a king each
    const TSliceKey manKing{1, 0, 0, 1, 3, EGDB_NO_MEN};          // man against king
    const TSliceKey men{1, 0, 1, 0, 2, 2};                        // a man each
    {
        std::fstream f(SlicePath(dir, kings), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(EGDB_HEADER_SIZE + 40);
        f.put(char(0x5a));
    }
    fs::resize_file(SlicePath(dir, manKing), fs::file_size(SlicePath(dir, manKing)) - 1);
    fs::remove(SlicePath(dir, men));

    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open(dir, problems), 2);
    ASSERT_EQ(problems.size(), 3u);
    auto named = [&](const TSliceKey& key, const char* why) {
        for (const std::string& p : problems)
            if (p.find(SlicePath(dir, key)) != std::string::npos &&
                p.find(why) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(named(kings, "damaged"));
    EXPECT_TRUE(named(manKing, "short"));
    EXPECT_TRUE(named(men, "missing"));

    int board[BOARD_SIZE];
    auto setUp = [&](int black, int blackCode, int white, int whiteCode) {
        for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
        for (int n = 1; n <= 32; n++) board[Internal(n)] = EMPTY;
        board[Internal(black)] = blackCode;
        board[Internal(white)] = whiteCode;
    };
    setUp(14, BKING, 23, WKING);
    EXPECT_EQ(db.Probe(board, BLACK), EGDB_UNKNOWN);
    setUp(5, BKING, 27, WMAN);  // a king against a man on its fifth rank: intact
    EXPECT_NE(db.Probe(board, BLACK), EGDB_UNKNOWN);
    fs::remove_all(dir);
}

TEST(EgdbFiles, ABuildResumesWhereItStoppedAndLeavesNoPartFiles) {
    const std::string dir = CopyOfTwoPieces();
    const TSliceKey kings{0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN};
    fs::remove(SlicePath(dir, kings));
    TEgdbBuildOptions options;
    options.dir = dir;
    options.pieces = 2;
    options.threads = 2;
    TEgdbBuildReport report;
    std::string why;
    ASSERT_TRUE(EgdbBuild(options, report, why)) << why;
    EXPECT_EQ(report.slicesBuilt, 1);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().extension(), ".egdb") << entry.path();
        files++;
    }
    EXPECT_EQ(report.slicesKept + report.slicesBuilt, files);
    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open(dir, problems), 2);
    EXPECT_TRUE(problems.empty());
    fs::remove_all(dir);
}

// Files that are not slices in a slice's place: named and refused when read, never waited on,
// and a build neither blocks on them nor writes into them.
TEST(EgdbFiles, ASliceThatIsNotARegularFileIsNamedAndNotWaitedOn) {
    const TSliceKey kings{0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN};
    const struct {
        const char* name;
        void (*plant)(const std::string& path);
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const auto& c : cases) {
        const std::string dir = CopyOfTwoPieces();
        const std::string path = SlicePath(dir, kings);
        fs::remove(path);
        c.plant(path);
        TEgdb db;
        std::vector<std::string> problems;
        EXPECT_EQ(db.Open(dir, problems), 2) << c.name;
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_EQ(problems[0], "egdb: slice " + path + " not a regular file, not used") << c.name;

        TEgdbBuildOptions options;
        options.dir = dir;
        options.pieces = 2;
        TEgdbBuildReport report;
        std::string why;
        EXPECT_FALSE(EgdbBuild(options, report, why)) << c.name;
        EXPECT_EQ(why, path + ": not a regular file") << c.name;
        fs::remove_all(dir);
    }
}

// Links planted in the folder lead the builder's writes nowhere: the file they name keeps its
// bytes and the slice written is a regular file of its own.
TEST(EgdbFiles, PlantedLinksAreNeitherWrittenThroughNorKept) {
    const TSliceKey kings{0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN};
    const struct {
        const char* name;
        const char* suffix;  // where the link is planted, after the slice's name
    } cases[] = {
        {"a link where the old builder put its part file", ".part"},
        {"a link in the slice's own place", ""},
    };
    for (const auto& c : cases) {
        const std::string dir = CopyOfTwoPieces();
        const std::string slice = SlicePath(dir, kings);
        const std::string victim = dir + "/victim";
        std::ofstream(victim) << "precious";
        fs::remove(slice);
        fs::create_symlink(victim, slice + c.suffix);
        TEgdbBuildOptions options;
        options.dir = dir;
        options.pieces = 2;
        TEgdbBuildReport report;
        std::string why;
        ASSERT_TRUE(EgdbBuild(options, report, why)) << c.name << ": " << why;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious") << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(slice))) << c.name;
        TEgdb db;
        std::vector<std::string> problems;
        EXPECT_EQ(db.Open(dir, problems), 2) << c.name;
        EXPECT_TRUE(problems.empty()) << c.name;
        fs::remove_all(dir);
    }
}

TEST(EgdbFiles, AFolderWithoutSlicesIsSaid) {
    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open("/nonexistent/egdb", problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    EXPECT_EQ(db.Probe(board, BLACK), EGDB_UNKNOWN);
}

}  // namespace
