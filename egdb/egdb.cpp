/*
 * Opens a folder of endgame slices and answers win, loss or draw for a position from them. Open
 * makes a TSlice for each usable file and enters it in byCode under its key's code. A probe turns
 * the board into bit sets seen by the side to move, finds the slice through byCode, numbers the
 * position within it and reads the block holding that number through the shared cache. Positions
 * with a capture are settled instead by probing what each capture leads to, so ProbeBits and
 * ProbeCaptures call each other. Open and Close change the tables without a lock and must not
 * overlap a probe.
 */
#include "egdb/egdb.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "egdb/cache.h"
#include "egdb/plan.h"

static_assert(EGDB_BLOCK_BYTES == TBlockCache::BLOCK_BYTES);

namespace {

// Each opening of databases names its blocks afresh, so that the cache never answers for a
// file opened before: 64 bits do not run out in the life of a program, and the cache keeps
// them whole.
std::atomic<uint64_t> Openings{0};

bool HasFilesEndingIn(const std::string& dir, const char* ending) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    const size_t n = std::strlen(ending);
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        const size_t len = std::strlen(e->d_name);
        // Asks for at least one character between "db" and the ending: "db.wld" has 6 characters,
        // not more than 4 + 2, and does not count.
        if (len > n + 2 && std::strncmp(e->d_name, "db", 2) == 0 &&
            std::strcmp(e->d_name + len - n, ending) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

TEgdb::TEgdb() : byCode(EGDB_KEY_COUNT, nullptr) {}

TEgdb::~TEgdb() = default;

void TEgdb::SetOpeningsForTest(uint64_t count) {
    Openings = count;
}

void TEgdb::Close() {
    // byCode points into slices without owning anything, so the two are emptied together.
    slices.clear();
    byCode.assign(EGDB_KEY_COUNT, nullptr);
    maxPieces = 0;
}

int TEgdb::Open(const std::string& dir, std::vector<std::string>& problems) {
    Close();
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problems.push_back("egdb: no folder " + dir);
        return 0;
    }
    if (!HasFilesEndingIn(dir, ".wld") && HasFilesEndingIn(dir, ".egdb")) {
        problems.push_back("egdb: " + dir +
                           " holds databases of an older format; rebuild them with "
                           "quorl-engine egdb build " +
                           dir);
        return 0;
    }
    const uint64_t opening = ++Openings;
    bool older = false;
    for (int pieces = 1; pieces <= EGDB_MAX_PIECES; pieces++) {
        const std::vector<TSliceKey> keys = EgdbSlices(pieces);
        bool any = false;
        for (const TSliceKey& key : keys)
            if (::stat(SlicePath(dir, key).c_str(), &info) == 0) any = true;
        // The first count of pieces with no file ends the search: a folder with files for 1, 2 and
        // 4 pieces is used up to 2.
        if (!any) break;
        // Set once a file is present, even if it is then turned away; a probe of that slice finds
        // null in byCode and answers unknown.
        maxPieces = pieces;
        for (const TSliceKey& key : keys) {
            auto slice = std::make_unique<TSlice>(key);
            std::string why;
            const std::string path = SlicePath(dir, key);
            const uint64_t size = slice->index.Size();
            if (!slice->wld.Open(path, EGDB_WLD_BLOCKS, key, size, why) ||
                !slice->wld.Verify(why)) {
                if (why == "older format")
                    older = true;
                else
                    problems.push_back("egdb: slice " + path + " " + why + ", not used");
                continue;
            }
            const std::string far = DistancePath(dir, key);
            // Distances are optional: an absent file is passed over silently, and a bad one is
            // reported while the slice still serves its results.
            if (::stat(far.c_str(), &info) == 0) {
                slice->hasDistances =
                    slice->distances.Open(far, EGDB_DISTANCE_BLOCKS, key, size, why);
                if (!slice->hasDistances)
                    problems.push_back("egdb: distances " + far + " " + why + ", not used");
            }
            slice->opening = opening;
            // Taken before the push, so it equals the slice's own place in slices and differs from
            // every other number of this opening.
            slice->number = slices.size();
            // Must come before the move below empties slice; the pointer stays good after it,
            // because only the owner changes and not the object.
            byCode[size_t(key.Code())] = slice.get();
            slices.push_back(std::move(slice));
        }
    }
    // One slice of the older format gives up the whole folder, including the slices already
    // opened.
    if (older) {
        Close();
        problems.push_back("egdb: " + dir +
                           " holds databases of an older format; rebuild them with "
                           "quorl-engine egdb build " +
                           dir);
        return 0;
    }
    for (const TEgdbPlanUnit& unit : EgdbPlan(maxPieces)) {
        for (const TSliceKey& key : {unit.key, unit.key.Swapped()}) {
            // The slices were made non-const and are const only through byCode, so writing through
            // the cast is well defined.
            TSlice* slice = const_cast<TSlice*>(byCode[size_t(key.Code())]);
            if (slice != nullptr) slice->level = unit.level;
        }
    }
    return maxPieces;
}

// Results of positions with a capture are not kept in the files (the builder leaves there
// whatever packs best): they follow from the captures, which lead to fewer pieces.
TEgdbValue TEgdb::ProbeCaptures(const TEgdbBits& bits) const {
    // A list for each depth of captures played out, made once per thread: a list holds buffers
    // of its own that are not to be made for every probe.
    thread_local TMoveList lists[EGDB_MAX_PIECES + 1];
    thread_local int depth = 0;
    // At depth EGDB_MAX_PIECES the call below still uses the last list; one deeper would run past
    // the array.
    if (depth > EGDB_MAX_PIECES) return EGDB_UNKNOWN;
    // Its destructor lowers depth on every way out. Each nested call thus fills a list of its own,
    // and not the one its caller is still walking.
    struct TDeeper {
        TDeeper() { depth++; }
        ~TDeeper() { depth--; }
    } deeper;
    // The values are the opponent's: a loss for them is a win here and settles it, and only if all
    // captures leave them winning is this a loss. Win and draw for them, for example, make a draw.
    bool won = false, allWon = true, unknown = false;
    EgdbForEachCapture(bits, lists[depth - 1], [&](const TEgdbBits& next) {
        if (unknown || won) return;
        const TEgdbValue v = ProbeBits(next, nullptr);
        if (v == EGDB_UNKNOWN) unknown = true;
        if (v == EGDB_LOSS) won = true;
        if (v != EGDB_WIN) allWon = false;
    });
    if (unknown) return EGDB_UNKNOWN;
    if (won) return EGDB_WIN;
    return allWon ? EGDB_LOSS : EGDB_DRAW;
}

TEgdbValue TEgdb::ProbeBits(const TEgdbBits& bits, int* distance, int* level) const {
    if (distance) *distance = 0;
    // Decided before any lookup, so a side whose last piece was captured needs no slice.
    if ((bits.moverMen | bits.moverKings) == 0) return EGDB_LOSS;
    const TSliceKey key = EgdbKeyOf(bits);
    if (key.Pieces() > maxPieces) return EGDB_UNKNOWN;
    const TSlice* slice = byCode[size_t(key.Code())];
    if (slice == nullptr) return EGDB_UNKNOWN;
    if (level) *level = slice->level;
    // A capture converts at once: no distance is kept for it.
    if (EgdbHasCapture(bits)) return ProbeCaptures(bits);
    const uint64_t i = slice->index.Index(bits);
    const TBlockFile& wld = slice->wld;
    const uint64_t stored = wld.StoredAt(i);
    const uint32_t block = uint32_t(stored / uint64_t(wld.PositionsPerBlock()));
    const uint64_t at = stored % uint64_t(wld.PositionsPerBlock());
    int value = EGDB_DRAW;
    // An empty block means a draw for all its positions, with neither file nor cache touched.
    if (!wld.Empty(block)) {
        // Stands if the read fails, so that a bad read is never taken for a draw.
        value = EGDB_UNKNOWN;
        // The slice number sits above bit 33, and bit 32 parts distance blocks from result blocks:
        // block 5 of slice 3 is 3 * 2^33 + 5 here and 2^32 more in the distance file. The value is
        // copied out inside the callback, since the block may be replaced once the set's lock is
        // released.
        EgdbCache().With(
            {slice->opening, slice->number << 33 | block},
            [&](uint8_t* out) { return wld.ReadStored(block, out); },
            [&](const uint8_t* data) { value = EgdbWldAt(data, at); });
    }
    if (value == EGDB_UNKNOWN || value == EGDB_DRAW || distance == nullptr || !slice->hasDistances)
        return TEgdbValue(value);
    const TBlockFile& far = slice->distances;
    const uint64_t farStored = far.StoredAt(i);
    const uint32_t farBlock = uint32_t(farStored / uint64_t(far.PositionsPerBlock()));
    const uint64_t farAt = farStored % uint64_t(far.PositionsPerBlock());
    if (far.Empty(farBlock)) return TEgdbValue(value);
    // A failed read leaves the 0 set on entry, and the result found above still stands.
    EgdbCache().With(
        {slice->opening, slice->number << 33 | uint64_t(1) << 32 | farBlock},
        [&](uint8_t* out) { return far.ReadStored(farBlock, out); },
        [&](const uint8_t* data) { *distance = far.DistanceAt(data, farAt); });
    return TEgdbValue(value);
}

TEgdbValue TEgdb::Probe(const int* board, TPlayer player, int* distance, int* level) const {
    if (distance) *distance = 0;
    if (level) *level = 0;
    TEgdbBits bits;
    if (!EgdbBitsFromBoard(board, player, bits)) return EGDB_UNKNOWN;
    return ProbeBits(bits, distance, level);
}
