/*
 * Checks the build plan against the rules of play and against whole builds. One part plays out the
 * positions of small slices and looks up where the moves lead in the lists of needs; another walks
 * the plan's units for order and coverage without building anything. The rest build slices one at
 * a time in fresh folders, where each build depends on the files earlier ones left there, and
 * compare the results with the shared databases of TBuiltDatabases. Those shared folders are only
 * read; the fresh ones are written to and removed at the end.
 */
#include "egdb/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/movegen.h"
#include "egdb/builder.h"
#include "egdb/slicefile.h"
#include "tests/egdb/built.h"

namespace {

namespace fs = std::filesystem;

bool Holds(const std::vector<TSliceKey>& keys, const TSliceKey& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Every move of every position, played on the board: the slice it leads into must be one the
// plan says the slice needs (captures among the capture needs), or the slice's own unit.
TEST(EgdbPlan, EveryMoveLeadsIntoASliceThePlanNames) {
    const int pieces = SLOW_BUILD ? 3 : 4;
    // The word class is needed: a global object bears the same name as the type and hides it.
    class TMoveGenerator generator;
    TMoveList list;
    for (int p = 1; p <= pieces; p++)
        for (const TSliceKey& key : EgdbSlices(p)) {
            SCOPED_TRACE(EgdbSliceName(key));
            const std::vector<TSliceKey> needs = EgdbNeeds(key), captures = EgdbNeeds(key, true);
            for (const TSliceKey& c : captures) EXPECT_TRUE(Holds(needs, c));
            std::set<int> reached;
            const TSliceIndex index(key);
            for (uint64_t i = 0; i < index.Size(); i++) {
                TEgdbPosition position;
                index.Position(i, position);
                // Taken from the position before any move, since it decides which list the targets
                // of all its moves are looked up in.
                const bool capture = EgdbHasCapture(EgdbBitsOf(position));
                int board[BOARD_SIZE];
                EgdbToBoard(position, board);
                generator.MakeMoveList(board, BLACK, &list);
                for (int m = 0; m < list.NumMoves; m++) {
                    int child[BOARD_SIZE];
                    std::copy(board, board + BOARD_SIZE, child);
                    generator.MakeMove(list.Moves[m], child);
                    TEgdbPosition next;
                    // Black has just moved, so the child is keyed with White as the mover. A quiet
                    // move that leaves the slice's description unchanged therefore lands in
                    // key.Swapped(), not in key.
                    ASSERT_TRUE(EgdbFromBoard(child, WHITE, next));
                    const TSliceKey& to = next.key;
                    if (to.moverMen + to.moverKings == 0) continue;  // nothing left to move
                    // A capture takes a piece off the board, so it can never stay within the unit.
                    if (to == key || to == key.Swapped()) {
                        EXPECT_FALSE(capture);
                        continue;
                    }
                    // One look at each target is enough: captures lower the number of pieces and
                    // quiet moves keep it, so no target is reached by both kinds and the list to
                    // search is the same each time.
                    if (!reached.insert(to.Code()).second) continue;
                    EXPECT_TRUE(Holds(capture ? captures : needs, to)) << EgdbSliceName(to);
                }
            }
        }
}

// Each slice in exactly one unit, every unit after the units it needs, levels without gaps.
TEST(EgdbPlan, LevelsComeAfterWhatTheyNeed) {
    for (int pieces = 1; pieces <= (SLOW_BUILD ? 6 : EGDB_MAX_PIECES); pieces++) {
        SCOPED_TRACE(pieces);
        const std::vector<TEgdbPlanUnit> units = EgdbPlan(pieces);
        std::map<int, int> levelOf;  // by slice code
        uint64_t positions = 0, slices = 0;
        int last = 1;
        for (const TEgdbPlanUnit& u : units) {
            // Units come sorted by level: each has the level of the unit before it or the next one
            // up, so none is skipped or returned to.
            EXPECT_TRUE(u.level == last || u.level == last + 1) << u.level;
            last = u.level;
            std::vector<TSliceKey> halves{u.key};
            if (u.mirrored) halves.push_back(u.key.Swapped());
            for (const TSliceKey& half : halves) {
                // The insertion fails if an earlier unit, or this unit's other half, already holds
                // the slice.
                EXPECT_TRUE(levelOf.emplace(half.Code(), u.level).second) << EgdbSliceName(half);
                positions += TSliceIndex(half).Size();
            }
            slices += u.mirrored ? 2 : 1;
            EXPECT_EQ(u.positions, TSliceIndex(u.key).Size() +
                                       (u.mirrored ? TSliceIndex(u.key.Swapped()).Size() : 0));
        }
        // A second pass, because levelOf must be complete before needs are looked up in it.
        for (const TEgdbPlanUnit& u : units)
            for (const TSliceKey& n : u.needs) {
                // Presence is asserted first: operator[] below would enter an absent slice at
                // level 0, which would pass as lower than the unit's level.
                ASSERT_TRUE(levelOf.count(n.Code())) << EgdbSliceName(n);
                EXPECT_LT(levelOf[n.Code()], u.level) << EgdbSliceName(u.key);
            }
        // With repeats ruled out above, equal counts of slices and positions show that the plan
        // leaves out no slice of 1 to pieces pieces.
        uint64_t all = 0, count = 0;
        for (int p = 1; p <= pieces; p++)
            for (const TSliceKey& key : EgdbSlices(p)) {
                all += TSliceIndex(key).Size();
                count++;
            }
        EXPECT_EQ(slices, count);
        EXPECT_EQ(positions, all);
    }
}

// Names must convert both ways, and near misses must be refused: a wrong prefix or separator, a
// character too few or too many, counts that add up to nine pieces (9, or 5 + 4) or to none.
TEST(EgdbPlan, SliceNamesReadBack) {
    for (int pieces = 1; pieces <= 4; pieces++)
        for (const TSliceKey& key : EgdbSlices(pieces)) {
            TSliceKey read;
            ASSERT_TRUE(EgdbSliceNamed(EgdbSliceName(key), read)) << EgdbSliceName(key);
            EXPECT_EQ(read, key);
        }
    TSliceKey key;
    for (const char* bad :
         {"", "db", "db1010-5", "db1010-57", "db1010-566", "db1010_56", "xx1010-56", "db9000-6-",
          "db5400-6-", "db1000-6", "db0000---", "db1010-5-"})
        EXPECT_FALSE(EgdbSliceNamed(bad, key)) << bad;
}

// Keyed by bare file name, so that two folders can be compared whole: a missing or extra file
// makes the maps differ just as a changed byte does.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// Slice by slice in the plan's order, each unit with the folder holding only what came
// before it: the same files, byte for byte, as one build of the whole.
TEST(EgdbPlan, SliceBySliceBuildsTheSameFiles) {
    const int pieces = SLOW_BUILD ? 2 : 3;
    const std::string dir = TBuiltDatabases::Fresh();
    TEgdbBuildOptions options;
    options.dir = dir;
    options.threads = 3;
    for (const TEgdbPlanUnit& u : EgdbPlan(pieces)) {
        TEgdbBuildReport report;
        std::string why;
        // For a mirrored unit the swapped half is asked for, which shows that naming either half
        // builds both; hence the count of 2 below.
        ASSERT_TRUE(EgdbBuildSlice(options, u.mirrored ? u.key.Swapped() : u.key, report, why))
            << EgdbSliceName(u.key) << ": " << why;
        EXPECT_EQ(report.slicesBuilt, u.mirrored ? 2 : 1);
    }
    EXPECT_EQ(Files(dir), Files(TBuiltDatabases::Folder(pieces)));
    fs::remove_all(dir);
}

// A slice whose needs are not all there is refused, naming them, and writes nothing; one
// already built is kept.
TEST(EgdbPlan, ASliceWithoutWhatItNeedsIsRefused) {
    const std::string built = TBuiltDatabases::Folder(3);
    const std::string dir = TBuiltDatabases::Fresh();
    TSliceKey key;
    ASSERT_TRUE(EgdbSliceNamed("db1010-56", key));
    const std::vector<TSliceKey> needed = EgdbNeededToBuild(key);
    // needed.back() is used further down and must exist.
    ASSERT_FALSE(needed.empty());
    TEgdbBuildOptions options;
    options.dir = dir;
    options.threads = 2;
    auto build = [&](TEgdbBuildReport& report, std::string& why) {
        return EgdbBuildSlice(options, key, report, why);
    };
    {
        TEgdbBuildReport report;
        std::string why;
        EXPECT_FALSE(build(report, why));
        std::string names;
        // The message is expected to list the needs in the order EgdbNeededToBuild gives them.
        for (const TSliceKey& n : needed) names += (names.empty() ? "" : ", ") + EgdbSliceName(n);
        EXPECT_EQ(why, "slice db1010-56 needs slices not built yet: " + names);
        EXPECT_TRUE(fs::is_empty(dir));
    }
    for (const TSliceKey& n : needed)
        for (const std::string& path : {SlicePath(built, n), DistancePath(built, n)})
            fs::copy_file(path, dir + "/" + fs::path(path).filename().string());
    // One of them damaged in its last byte: named, nothing written.
    const std::string damaged = SlicePath(dir, needed.back());
    {
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file. Stepping back one byte from the end overwrites the last byte and leaves the
        // length as it was. The stream closes with its block, so the byte is on file before the
        // build reads it.
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1, std::ios::end);
        f.put('\x5a');
    }
    {
        TEgdbBuildReport report;
        std::string why;
        EXPECT_FALSE(build(report, why));
        EXPECT_EQ(why, "slice db1010-56 needs slice " + EgdbSliceName(needed.back()) +
                           ", which does not read back whole: build it again");
        EXPECT_FALSE(fs::exists(SlicePath(dir, key)));
    }
    // The sound copy goes back in; without overwrite_existing, copy_file would fail on the file
    // already there.
    fs::copy_file(SlicePath(built, needed.back()), damaged, fs::copy_options::overwrite_existing);
    // The first round builds both halves of the unit (2 built, 0 kept); the second finds them in
    // the folder and leaves them (0 built, 2 kept).
    for (int round = 0; round < 2; round++) {
        TEgdbBuildReport report;
        std::string why;
        ASSERT_TRUE(build(report, why)) << why;
        EXPECT_EQ(report.slicesBuilt, round == 0 ? 2 : 0);
        EXPECT_EQ(report.slicesKept, round == 0 ? 0 : 2);
    }
    // Only the unit's own files are compared, by name, because dir holds just this unit and its
    // needs while built holds every slice up to three pieces.
    for (const TSliceKey& half : {key, key.Swapped()})
        for (const std::string& path : {SlicePath(dir, half), DistancePath(dir, half)}) {
            const auto all = Files(dir);
            const std::string name = fs::path(path).filename();
            EXPECT_EQ(all.at(name), Files(built).at(name)) << name;
        }
    fs::remove_all(dir);
}

}  // namespace
