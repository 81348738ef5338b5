/*
 * Writes slices of made-up values and distances to block files, reads them back through
 * TBlockFile, then damages such files and checks how they are refused. A slice may be stored in an
 * order other than that of its index, so a reader either asks StoredAt for the place and takes the
 * stored block, or has the file put the values back in index order; the tests compare these ways
 * position by position. Open comes first and Verify after it, as Open may pass damage that Verify
 * then has to find. The last test takes a whole folder through refusal and rebuild.
 */
#include "egdb/blockfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "egdb/egdb.h"
#include "egdb/slicefile.h"
#include "tests/egdb/built.h"

namespace fs = std::filesystem;

namespace {

// Values as a slice of this key might hold them: runs that follow one part of the index,
// noise, and positions never read (EGDB_UNKNOWN), so that every order and the fill are used.
std::vector<uint8_t> SomeValues(const TSliceKey& key, uint64_t count, int seed) {
    std::mt19937 random{unsigned(seed)};
    std::vector<uint8_t> values(count);
    const int free = 32 - key.moverMen - key.otherMen;
    // The number of ways to place the other side's kings once all else stands, used as the length
    // of a run. For two kings each and no men that is 30 over 2, or 435, so indexes 0 to 434 get
    // value 0 and 435 to 869 value 1, noise aside. With no other kings it is 1, so the division
    // below still works.
    const uint64_t other = EgdbBinomial(free - key.moverKings, key.otherKings);
    for (uint64_t i = 0; i < count; i++) {
        const uint32_t r = uint32_t(random());
        // About one in five is marked never read, and about one in 97 of the others is moved on by
        // one to break the runs; the remainder by 3 keeps those values to 0, 1 and 2.
        values[i] = r % 5 == 0 ? uint8_t(EGDB_UNKNOWN) : uint8_t((i / other + (r % 97 == 0)) % 3);
    }
    return values;
}

struct TSliceCase {
    const char* name;
    // Men and kings of the mover, then of the other side; the last two are EGDB_NO_MEN for a side
    // without men.
    TSliceKey key;
};

const TSliceCase SLICES[] = {
    {"one block", {0, 1, 0, 1, EGDB_NO_MEN, EGDB_NO_MEN}},
    {"kings only, several blocks", {0, 2, 0, 2, EGDB_NO_MEN, EGDB_NO_MEN}},
    {"men and kings", {1, 1, 1, 1, 4, 3}},
    {"men only", {2, 0, 2, 0, 5, 5}},
};

class EgdbBlockFile : public testing::Test {
  protected:
    void SetUp() override { dir = TBuiltDatabases::Fresh(); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

// Whatever order a slice is stored in, each way of reading it gives back every value that is
// ever read, and positions marked never read take one of the three values.
TEST_F(EgdbBlockFile, WinLossDrawReadsBackInEveryWay) {
    for (const TSliceCase& c : SLICES) {
        const uint64_t count = TSliceIndex(c.key).Size();
        const std::vector<uint8_t> values = SomeValues(c.key, count, c.key.Code());
        const std::string path = dir + "/slice.wld";
        std::string why;
        ASSERT_TRUE(
            WriteBlockFile(path, EGDB_WLD_BLOCKS, c.key, count, 1, values.data(), why, false))
            << c.name << ": " << why;
        TBlockFile file;
        ASSERT_TRUE(file.Open(path, EGDB_WLD_BLOCKS, c.key, count, why)) << c.name << ": " << why;
        ASSERT_TRUE(file.Verify(why)) << c.name << ": " << why;
        // Four values share a byte, rounded up: 5 values need (5 + 3) / 4 = 2 bytes.
        std::vector<uint8_t> packed((count + 3) / 4);
        ASSERT_TRUE(file.ReadValues(packed.data())) << c.name;
        // Two buffers, because stored is refilled for each position while natural has to last for
        // a whole block.
        std::vector<uint8_t> stored(EGDB_BLOCK_BYTES), natural(EGDB_BLOCK_BYTES);
        const uint64_t per = uint64_t(file.PositionsPerBlock());
        uint64_t wrong = 0;
        for (uint64_t i = 0; i < count; i++) {
            const uint64_t s = file.StoredAt(i);
            ASSERT_LT(s, count) << c.name;
            ASSERT_TRUE(file.ReadStored(uint32_t(s / per), stored.data())) << c.name;
            // In index order the positions of a block follow each other, so one read serves the
            // next per positions.
            if (i % per == 0) {
                ASSERT_TRUE(file.Read(uint32_t(i / per), natural.data())) << c.name;
            }
            const int whole = EgdbWldAt(packed.data(), i);
            const int probed = EgdbWldAt(stored.data(), s % per);
            const int read = EgdbWldAt(natural.data(), i % per);
            const bool right = whole == probed && whole == read && whole != EGDB_UNKNOWN &&
                               (values[i] == EGDB_UNKNOWN || whole == values[i]);
            // Every mismatch is counted, but just the first three are printed.
            if (!right && wrong++ < 3)
                ADD_FAILURE() << c.name << " index " << i << ": " << whole << " " << probed << " "
                              << read << ", written " << int(values[i]);
        }
        EXPECT_EQ(wrong, 0u) << c.name << ", order " << file.Order();
    }
}

// Moves to conversion are kept from the threshold on, one byte or two as the longest needs;
// shorter ones, draws and captures read as not kept, and blocks of nothing kept are empty.
TEST_F(EgdbBlockFile, DistancesKeepOnlyTheLongOnes) {
    const TSliceKey key{0, 2, 0, 2, EGDB_NO_MEN, EGDB_NO_MEN};
    const uint64_t count = TSliceIndex(key).Size();
    const struct {
        const char* name;
        int longest;  // of the distances written
        int width;    // stored
    } cases[] = {
        {"all short", EGDB_KEPT_MTC - 1, 1},
        {"one byte", 200, 1},
        {"two bytes", 600, 2},
    };
    for (const auto& c : cases) {
        std::mt19937 random(7);
        std::vector<uint16_t> mtc(count, 0);
        // Only the first blocks' worth of positions hold distances: the rest are empty blocks.
        for (uint64_t i = 0; i < count / 3; i++)
            if (random() % 4 == 0) mtc[i] = uint16_t(1 + random() % unsigned(c.longest));
        // Makes sure the longest distance occurs, as it decides the width; count / 4 lies within
        // the filled first third.
        mtc[count / 4] = uint16_t(c.longest);
        std::vector<uint8_t> bytes(2 * count);
        for (uint64_t i = 0; i < count; i++) {
            // Low byte first: 600 becomes 88 and 2, as 2 * 256 + 88 = 600.
            bytes[2 * i] = uint8_t(mtc[i]);
            bytes[2 * i + 1] = uint8_t(mtc[i] >> 8);
        }
        const std::string path = dir + "/slice.dist";
        std::string why;
        ASSERT_TRUE(
            WriteBlockFile(path, EGDB_DISTANCE_BLOCKS, key, count, 2, bytes.data(), why, false))
            << why;
        TBlockFile file;
        ASSERT_TRUE(file.Open(path, EGDB_DISTANCE_BLOCKS, key, count, why)) << c.name << why;
        EXPECT_EQ(file.Width(), c.width) << c.name;
        EXPECT_TRUE(file.Empty(file.Blocks() - 1)) << c.name;
        std::vector<uint16_t> read(count);
        ASSERT_TRUE(file.ReadDistances(read.data())) << c.name;
        std::vector<uint8_t> block(EGDB_BLOCK_BYTES);
        const uint64_t per = uint64_t(file.PositionsPerBlock());
        uint64_t wrong = 0;
        for (uint64_t i = 0; i < count; i++) {
            // The threshold itself is kept; a distance one below it has to read as 0.
            const int kept = mtc[i] >= EGDB_KEPT_MTC ? mtc[i] : 0;
            const uint64_t s = file.StoredAt(i);
            ASSERT_TRUE(file.ReadStored(uint32_t(s / per), block.data()));
            if ((read[i] != kept || file.DistanceAt(block.data(), s % per) != kept) && wrong++ < 3)
                ADD_FAILURE() << c.name << " index " << i << ": " << read[i] << ", written "
                              << mtc[i];
        }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

// Reads the file whole, lets change edit the bytes and writes them back. The edits index into the
// bytes, so the file has to exist and reach past the offsets they use.
void Rewrite(const std::string& path, const std::function<void(std::string&)>& change) {
    std::string bytes = FileBytes(path);
    change(bytes);
    // The stream is a temporary, so the file is closed before the caller reads it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each kind of damage is refused and named; the file is left as it was.
TEST_F(EgdbBlockFile, DamageOfEachKindIsRefusedAndNamed) {
    const TSliceKey key{0, 2, 0, 2, EGDB_NO_MEN, EGDB_NO_MEN};
    const uint64_t count = TSliceIndex(key).Size();
    const std::vector<uint8_t> values = SomeValues(key, count, 3);
    // The offsets follow the layout of the file, so a change of layout means moving them too.
    // Flipping bits with ^ is sure to change the byte, whatever it held.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* why;  // at the start of the reason; Verify's when Open takes it
    } cases[] = {
        {"the kind changed", [](std::string& b) { b[8] = 1; }, "not a slice of this kind"},
        {"the slice changed", [](std::string& b) { b[10] = 3; }, "not a slice of this kind"},
        {"an order that is none", [](std::string& b) { b[24] = 6; }, "not a slice of this kind"},
        {"blocks of another size", [](std::string& b) { b[27] = 12; }, "not a slice of this kind"},
        {"the header's check word", [](std::string& b) { b[38] ^= 1; },
         "damaged: check word differs"},
        {"a block's size in the index", [](std::string& b) { b[42] ^= 1; },
         "damaged: check word differs"},
        {"a block's check word in the index", [](std::string& b) { b[46] ^= 1; },
         "damaged: check word differs"},
        {"a byte of the last block", [](std::string& b) { b.back() ^= 0x20; }, "damaged: block "},
        {"cut within the blocks", [](std::string& b) { b.resize(b.size() - 3); }, "short: "},
        {"cut within the header", [](std::string& b) { b.resize(40); }, "short: 40 bytes"},
        {"a byte too many", [](std::string& b) { b += 'x'; }, "too long"},
        {"of the format before", [](std::string& b) { b[5] = '3'; }, "older format"},
        {"not ours", [](std::string& b) { b[0] = 'X'; }, "not a slice of this kind"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/slice.wld";
        std::string why;
        // Written anew for each case, so that damage does not add up.
        ASSERT_TRUE(
            WriteBlockFile(path, EGDB_WLD_BLOCKS, key, count, 1, values.data(), why, false));
        Rewrite(path, c.damage);
        const std::string damaged = FileBytes(path);
        TBlockFile file;
        why.clear();
        const bool opened = file.Open(path, EGDB_WLD_BLOCKS, key, count, why);
        // When Open lets the damage pass, Verify has to find it and give the reason that is
        // checked below.
        if (opened) {
            EXPECT_FALSE(file.Verify(why)) << c.name;
        }
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.name << ": " << why;
        EXPECT_EQ(FileBytes(path), damaged) << c.name;
    }
}

// A folder whose slices are of the format before is refused whole with the line that rebuilds
// it, and a rebuild there replaces them.
TEST_F(EgdbBlockFile, SlicesOfTheFormatBeforeAskForARebuild) {
    // This folder is shared by the tests of the program, so the changed copies go to dir and the
    // originals stay as they are.
    const std::string built = TBuiltDatabases::Folder(2);
    for (const auto& entry : fs::directory_iterator(built)) {
        std::string bytes = FileBytes(entry.path());
        bytes[5] = '3';
        std::ofstream(dir + "/" + entry.path().filename().string(), std::ios::binary) << bytes;
    }
    TEgdb db;
    std::vector<std::string> problems;
    EXPECT_EQ(db.Open(dir, problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], RebuildProblem(dir));
    TEgdbBuildReport report;
    std::string why;
    ASSERT_TRUE(EgdbBuild(BuildOptions(dir, 2, 2), report, why)) << why;
    problems.clear();
    EXPECT_EQ(db.Open(dir, problems), 2);
    EXPECT_TRUE(problems.empty());
    // The shared folder was built on four threads and this one on two, so the bytes may not depend
    // on the thread count.
    for (const auto& entry : fs::directory_iterator(built))
        EXPECT_EQ(FileBytes(dir + "/" + entry.path().filename().string()), FileBytes(entry.path()))
            << entry.path();
}

}  // namespace
