#include "egdb/egdb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "core/fen.h"
#include "core/movegen.h"
#include "egdb/cache.h"
#include "tests/egdb/built.h"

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
        ASSERT_NE(TMoveGenerator.TestPos(board, WHITE), TEST_POS_CAPTURE) << e.name;
        ASSERT_NE(TMoveGenerator.TestPos(board, BLACK), TEST_POS_CAPTURE) << e.name;
        EXPECT_EQ(db.Probe(board, WHITE), e.whiteToMove) << e.name << ", White to move";
        EXPECT_EQ(db.Probe(board, BLACK), e.blackToMove) << e.name << ", Black to move";
    }
}

// A side left without a move loses at once, also with pieces on the board: the win that
// blocks it counts one ply, which is too short to be kept.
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
        EXPECT_EQ(distance, c.distance >= EGDB_KEPT_MTC ? c.distance : 0) << c.fen;
    }
}

// Copies the two-piece databases into a fresh folder of the test's own.
std::string CopyOf(int pieces) {
    const std::string from = TBuiltDatabases::Folder(pieces);
    const std::string to = TBuiltDatabases::Fresh();
    for (const auto& entry : fs::directory_iterator(from))
        fs::copy_file(entry.path(), to + "/" + entry.path().filename().string());
    return to;
}

std::string CopyOfTwoPieces() {
    return CopyOf(2);
}

void FlipByte(const std::string& path, std::streamoff at, std::ios::seekdir from) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(at, from);
    const char c = char(f.get());
    f.seekp(at, from);
    f.put(char(c ^ 0x5a));
}

// Each kind of damage to a slice's files is named with the file, and only that slice goes
// unused; the distances are optional, so without them the values still serve.
TEST(EgdbFiles, MissingShortAndDamagedSlicesAreNamedAndLeftUnused) {
    const std::string dir = CopyOfTwoPieces();
    const struct {
        const char* name;
        TSliceKey key;
        void (*damage)(const std::string& wld, const std::string& dist, const std::string& dir);
        const char* why;  // in the problem named; null for none
        bool used;
    } cases[] = {
        {"a byte of a block changed",
         {0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN},
         [](const std::string& wld, const std::string&, const std::string&) {
             FlipByte(wld, -1, std::ios::end);
         },
         "damaged: block 0 of 1",
         false},
        {"the index changed",
         {0, 1, 1, 0, EGDB_NO_MEN, 3},
         [](const std::string& wld, const std::string&, const std::string&) {
             FlipByte(wld, 42, std::ios::beg);  // the index
         },
         "damaged: check word differs",
         false},
        {"cut short",
         {1, 0, 0, 1, 3, EGDB_NO_MEN},
         [](const std::string& wld, const std::string&, const std::string&) {
             fs::resize_file(wld, fs::file_size(wld) - 1);
         },
         "short",
         false},
        {"longer than its blocks",
         {1, 0, 0, 1, 4, EGDB_NO_MEN},
         [](const std::string& wld, const std::string&, const std::string&) {
             std::ofstream(wld, std::ios::app | std::ios::binary) << "x";
         },
         "too long",
         false},
        {"another slice's file",
         {1, 0, 0, 1, 5, EGDB_NO_MEN},
         [](const std::string& wld, const std::string&, const std::string& d) {
             fs::copy_file(SlicePath(d, {1, 0, 0, 1, 6, EGDB_NO_MEN}), wld,
                           fs::copy_options::overwrite_existing);
         },
         "not a slice of this kind",
         false},
        {"missing",
         {1, 0, 1, 0, 2, 2},
         [](const std::string& wld, const std::string&, const std::string&) { fs::remove(wld); },
         "missing",
         false},
        {"its distances damaged",
         {0, 1, 1, 0, EGDB_NO_MEN, 4},
         [](const std::string&, const std::string& dist, const std::string&) {
             FlipByte(dist, 46, std::ios::beg);  // a check word in the index
         },
         "damaged: check word differs",
         true},
        {"its distances left out",
         {0, 1, 1, 0, EGDB_NO_MEN, 5},
         [](const std::string&, const std::string& dist, const std::string&) { fs::remove(dist); },
         nullptr,
         true},
    };
    for (const auto& c : cases) c.damage(SlicePath(dir, c.key), DistancePath(dir, c.key), dir);

    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open(dir, problems), 2);
    size_t named = 0;
    for (const auto& c : cases) {
        const std::string file = c.used ? DistancePath(dir, c.key) : SlicePath(dir, c.key);
        bool found = false;
        for (const std::string& p : problems)
            found |= p.find(file + " ") != std::string::npos && c.why != nullptr &&
                     p.find(c.why) != std::string::npos;
        EXPECT_EQ(found, c.why != nullptr) << c.name;
        named += c.why != nullptr;
        // Some placement of the slice, probed: unknown only where its values are unusable.
        const TEgdbBits bits = [&] {
            const TSliceIndex index(c.key);
            TEgdbPosition p;
            index.Position(index.Size() / 2, p);
            return EgdbBitsOf(p);
        }();
        int board[BOARD_SIZE];
        EgdbToBoard(EgdbPositionOf(bits), board);
        EXPECT_EQ(db.Probe(board, BLACK) != EGDB_UNKNOWN, c.used) << c.name;
    }
    EXPECT_EQ(problems.size(), named);
    fs::remove_all(dir);
}

// Every position of the build, probed through the files, their blocks and the cache (its
// default size and its smallest, where blocks keep pushing each other out), answers what the
// builder knew before it packed them, its moves to conversion where they are long enough to
// be kept; positions with a capture, whose values the files leave out, are worked out through
// the captures.
TEST(EgdbFiles, TheFilesAnswerWhatTheBuilderKnewAtEveryCacheSize) {
    const int pieces = SLOW_BUILD ? 3 : 4;
    const std::string dir = TBuiltDatabases::Fresh();
    struct TKnown {
        TSliceKey key;
        std::vector<uint8_t> values;
        std::vector<uint16_t> distances;
    };
    std::vector<TKnown> known;
    TEgdbBuildOptions options = BuildOptions(dir, pieces, 4);
    options.built = [&](const TSliceKey& key, const std::vector<uint8_t>& values,
                        const std::vector<uint16_t>& distances) {
        known.push_back({key, values, distances});
    };
    TEgdbBuildReport report;
    std::string why;
    ASSERT_TRUE(EgdbBuild(options, report, why)) << why;
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(dir, problems), pieces);
    EXPECT_TRUE(problems.empty());
    for (int megabytes : {TBlockCache::DefaultMegabytes(), 1}) {
        ASSERT_TRUE(EgdbCache().Resize(megabytes));
        uint64_t wrong = 0, positions = 0, long_ = 0;
        for (const TKnown& k : known) {
            const TSliceIndex index(k.key);
            for (uint64_t i = 0; i < index.Size(); i++) {
                TEgdbPosition p;
                index.Position(i, p);
                int board[BOARD_SIZE];
                EgdbToBoard(p, board);
                int distance = -1;
                const TEgdbValue got = db.Probe(board, BLACK, &distance);
                const int kept = k.distances[i] >= EGDB_KEPT_MTC ? k.distances[i] : 0;
                const bool right =
                    got == TEgdbValue(k.values[i]) && (got == EGDB_DRAW || distance == kept);
                long_ += distance > 0;
                if (!right && wrong++ < 5)
                    ADD_FAILURE() << megabytes << " MB, slice " << k.key.Code() << " index " << i
                                  << ": " << got << " distance " << distance << ", built "
                                  << int(k.values[i]) << " distance " << k.distances[i];
                positions++;
            }
        }
        EXPECT_EQ(wrong, 0u) << megabytes << " MB";
        EXPECT_GT(long_, 0u) << "no distance kept";
        EXPECT_EQ(positions, report.positions);
    }
    ASSERT_TRUE(EgdbCache().Resize(TBlockCache::DefaultMegabytes()));
    fs::remove_all(dir);
}

// A folder of the older one-file slices is refused whole, with the command that rebuilds it.
TEST(EgdbFiles, AFolderOfTheOlderFormatIsRefusedWithTheRebuildLine) {
    const std::string dir = TBuiltDatabases::Fresh();
    std::ofstream(OldSlicePath(dir, {0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN})) << "QEGDB2";
    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open(dir, problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], RebuildProblem(dir));
    fs::remove_all(dir);
}

// A resumed build reads what is on file, works out again the results the files leave out (of
// positions with a capture, which the slices built now lead to) and writes the missing slices
// as the whole build did, byte for byte.
TEST(EgdbFiles, ABuildResumesWhereItStoppedAndLeavesNoPartFiles) {
    const int pieces = SLOW_BUILD ? 2 : 3;
    const std::string dir = CopyOf(pieces);
    const TSliceKey removed = pieces == 2 ? TSliceKey{0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN}
                                          : TSliceKey{1, 1, 0, 1, 2, EGDB_NO_MEN};
    const std::string wld = FileBytes(SlicePath(dir, removed));
    const std::string dist = FileBytes(DistancePath(dir, removed));
    fs::remove(SlicePath(dir, removed));
    const TEgdbBuildOptions options = BuildOptions(dir, pieces, 2);
    TEgdbBuildReport report;
    std::string why;
    ASSERT_TRUE(EgdbBuild(options, report, why)) << why;
    // The slice and its partner with the other side to move, if it has one.
    EXPECT_EQ(report.slicesBuilt, removed == removed.Swapped() ? 1 : 2);
    EXPECT_EQ(FileBytes(SlicePath(dir, removed)), wld);
    EXPECT_EQ(FileBytes(DistancePath(dir, removed)), dist);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_TRUE(entry.path().extension() == ".wld" || entry.path().extension() == ".dist")
            << entry.path();
        files++;
    }
    EXPECT_EQ(2 * (report.slicesKept + report.slicesBuilt), files);
    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open(dir, problems), pieces);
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
