/*
 * Packs a slice's values into fixed-size blocks, compresses each with zstd behind a header and an
 * index, and gives single blocks or the whole slice back from such a file. Writing goes from the
 * caller's array through TSource, which fills a raw block by following a TWalk over the stored
 * order, then to the packer, the index and last the header, whose check word covers the index.
 * Reading needs a successful Open first, since it sets the geometry, order and block tables the
 * reads share; ReadStored then checks and unpacks one block. Radices and MakeHeader serve both
 * sides, so changing either changes which files are accepted.
 */
#include "egdb/blockfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// For the frames without their magic number, which every block would repeat.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/safefile.h"
#include "egdb/slicefile.h"

namespace {

// The character at offset 5 is the format's version: Open reports '1' to '3' there as an older
// format and refuses other mismatches.
const char MAGIC[8] = {'Q', 'E', 'G', 'D', 'B', '4', '\n', 0};
// The fields (28 bytes), the size of the blocks' bytes (6) and the check word (8).
const int HEADER_SIZE = 42;
// Open compares these bytes as a whole; the size of the blocks' bytes follows at 28 and the check
// word at 34, which makes 42.
const int FIELDS = 28;
const int INDEX_ENTRY = 8;  // a block's stored size and check word
// Kept in the header, so a file made with another block size is refused.
const int BLOCK_SHIFT = 14;
static_assert(EGDB_BLOCK_BYTES == 1 << BLOCK_SHIFT);
// Win/loss/draw is read whole at every opening and kept small, worth the slow end of the
// scale; the distances, mostly nothing kept, pack about as well at a quicker level.
const int ZSTD_LEVEL[2] = {19, 12};
// The largest frame zstd can make of one block. The writer's buffer has this size, and Open
// refuses a larger size in the index, so ReadStored can use a fixed buffer.
const size_t STORED_MAX = ZSTD_COMPRESSBOUND(EGDB_BLOCK_BYTES);

// Takes the running hash as an argument, so that separate pieces chain into one word: the header's
// hash is the start value for the index's. The product wraps modulo 2^64 by design.
uint64_t Fnv(uint64_t hash, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; i++) {
        hash ^= data[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}
const uint64_t FNV_START = 0xcbf29ce484222325ULL;

// Lowest byte first whatever the machine's own order, so files can move between machines. Bits
// beyond the given bytes are dropped: 262 in two bytes becomes 6, 1.
void Put(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

uint64_t Get(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; i++) value |= uint64_t(at[i]) << (8 * i);
    return value;
}

// Open builds the same header from what it expects and compares, so both sides must go through
// here. The size and check word stay zero and are filled in afterwards by the writer.
void MakeHeader(uint8_t* header, TBlockKind kind, const TSliceKey& key, uint64_t count, int width,
                int order, int threshold) {
    std::memset(header, 0, HEADER_SIZE);
    std::memcpy(header, MAGIC, 8);
    header[8] = uint8_t(kind);
    const int fields[6] = {key.moverMen,   key.moverKings, key.otherMen,
                           key.otherKings, key.moverRank,  key.otherRank};
    for (int i = 0; i < 6; i++) header[9 + i] = uint8_t(fields[i]);
    header[15] = uint8_t(width);
    Put(header + 16, count, 8);
    header[24] = uint8_t(order);
    Put(header + 25, uint64_t(threshold), 2);
    header[27] = BLOCK_SHIFT;
}

// Rounds up, as the last block may be part full: 32769 positions at 16384 a block give (32769 +
// 16383) / 16384 = 3. No positions give no blocks.
uint64_t BlockCount(uint64_t count, int perBlock) {
    return (count + uint64_t(perBlock) - 1) / uint64_t(perBlock);
}

// pread leaves the file's offset alone, so threads can share one descriptor. Short reads go on
// where they stopped, an interrupted one is tried again, and the end of the file before size bytes
// is a failure. A size of 0 succeeds without reading.
bool ReadAt(int fd, uint8_t* to, size_t size, uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        size -= size_t(n);
        at += uint64_t(n);
    }
    return true;
}

// The sizes of the index's three parts: the men, the mover's kings, the other's kings.
void Radices(const TSliceKey& key, uint64_t count, uint64_t* radix) {
    // The kings are placed on the squares the men leave free, the other's kings on those the
    // mover's kings leave as well. The men's part follows by division from the count; an empty
    // product gives 0 instead of dividing by it.
    const int free = 32 - key.moverMen - key.otherMen;
    radix[1] = EgdbBinomial(free, key.moverKings);
    radix[2] = EgdbBinomial(free - key.moverKings, key.otherKings);
    radix[0] = radix[1] * radix[2] == 0 ? 0 : count / (radix[1] * radix[2]);
}

// Walks the stored order from a stored position on, telling the index at each step, without
// dividing at every one.
class TWalk {
  public:
    // Splits a stored position into its three parts, the last part of the order running fastest.
    // With radices {10, 3, 2} and order 2, which is {1, 0, 2}, position 23 gives part[2] = 1,
    // part[0] = 1, part[1] = 1, and Index() = (1 * 3 + 1) * 2 + 1 = 9; StoredAt(9) leads back to
    // 23. The radix array is borrowed and must outlive the walk.
    TWalk(const uint64_t* radix, int order, uint64_t stored)
        : r(radix), o(TBlockFile::ORDERS[order]) {
        uint64_t s = stored;
        for (int q = 2; q >= 0; q--) {
            // A part of size 0 counts as 1 here, to keep the remainder and the division defined.
            const uint64_t n = r[o[q]] == 0 ? 1 : r[o[q]];
            part[o[q]] = s % n;
            s /= n;
        }
    }
    uint64_t Index() const { return (part[0] * r[1] + part[1]) * r[2] + part[2]; }
    // Counts like an odometer: a part that reaches its size returns to 0 and carries into the next
    // slower one. Past the last position it wraps to the start, so callers bound the loop
    // themselves.
    void Next() {
        for (int q = 2; q >= 0; q--) {
            if (++part[o[q]] < r[o[q]]) return;
            part[o[q]] = 0;
        }
    }

  private:
    const uint64_t* r;
    const int* o;
    uint64_t part[3];
};

// The values of a slice the way its blocks hold them.
struct TSource {
    TBlockKind kind;
    uint64_t count;
    // Can differ from valueWidth: two-byte input is stored in one byte when the distances less the
    // threshold fit.
    int width;  // stored bytes a distance
    int threshold;
    const uint8_t* values;
    int valueWidth;  // the caller's bytes a distance
    const uint64_t* radix;

    // Shifts the kept distances down so that 1 is the shortest kept and 0 means not kept. With
    // threshold 8, a distance of 7 gives 0, 8 gives 1 and 262 gives 255; DistanceAt undoes this by
    // adding threshold - 1.
    int Distance(uint64_t i) const {
        const int d = valueWidth == 1 ? values[i] : values[2 * i] | values[2 * i + 1] << 8;
        return d >= threshold ? d - threshold + 1 : 0;
    }

    // Unpacked block b in the given order; true when it holds nothing but zeros.
    bool Block(int order, uint64_t b, uint8_t* out) const {
        const int per = EgdbPositionsPerBlock(kind, width);
        const uint64_t first = b * uint64_t(per);
        // b must be below the block count, or the subtraction would wrap around.
        const uint64_t n = std::min<uint64_t>(uint64_t(per), count - first);
        // The last block is padded with zeros to full size, which ReadStored insists on; the
        // two-bit values below are also ORed in and need a cleared buffer.
        std::memset(out, 0, EGDB_BLOCK_BYTES);
        TWalk walk(radix, order, first);
        bool zero = true;
        if (kind == EGDB_DISTANCE_BLOCKS) {
            for (uint64_t s = 0; s < n; s++, walk.Next()) {
                const int d = Distance(walk.Index());
                if (d == 0) continue;
                zero = false;
                out[s * uint64_t(width)] = uint8_t(d);
                if (width == 2) out[s * 2 + 1] = uint8_t(d >> 8);
            }
            return zero;
        }
        // A position never read takes the block's most frequent value, which packs best.
        uint8_t value[4 * EGDB_BLOCK_BYTES];
        int seen[4] = {0, 0, 0, 0};
        for (uint64_t s = 0; s < n; s++, walk.Next()) {
            value[s] = values[walk.Index()] & 3;
            seen[value[s]]++;
        }
        // Slot 3 is left out of the vote. Ties go to the lower value, and a block with no vote at
        // all takes 0, so it can be stored as an empty one.
        const uint8_t mode = uint8_t(std::max_element(seen, seen + 3) - seen);
        for (uint64_t s = 0; s < n; s++) {
            const uint8_t v = value[s] == EGDB_UNKNOWN ? mode : value[s];
            out[s / 4] |= uint8_t(v << (2 * (s % 4)));
            zero &= v == 0;
        }
        return zero;
    }
};

// Orders that differ only in parts of one placement store the same way: the first of each.
bool SameAsEarlier(const uint64_t* radix, int order) {
    // Lists the parts larger than 1 in their order as base-4 digits, each plus one so that part 0
    // still counts. With radices {10, 1, 5}, orders 0, 1 and 2 all give 1 * 4 + 3 = 7 and the
    // others 3 * 4 + 1 = 13, so just orders 0 and 3 are tried.
    auto signature = [&](int o) {
        int s = 0;
        for (int q = 0; q < 3; q++)
            if (radix[TBlockFile::ORDERS[o][q]] > 1) s = s * 4 + TBlockFile::ORDERS[o][q] + 1;
        return s;
    };
    for (int earlier = 0; earlier < order; earlier++)
        if (signature(earlier) == signature(order)) return true;
    return false;
}

// The caller frees the context; null when there is no memory. The magicless format must match the
// one set in Unpacker, or no block would unpack.
ZSTD_CCtx* Packer(int level) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    if (context == nullptr) return nullptr;
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    // Each block's size and check word are in the index: the frame need not repeat them.
    ZSTD_CCtx_setParameter(context, ZSTD_c_format, ZSTD_f_zstd1_magicless);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 0);
    ZSTD_CCtx_setParameter(context, ZSTD_c_dictIDFlag, 0);
    return context;
}

// One context for each thread, made at its first use and freed when the thread ends, so that
// concurrent reads need no lock. Callers must not free it or pass it to another thread, and must
// expect null if it could not be made.
ZSTD_DCtx* Unpacker() {
    struct TOwned {
        ZSTD_DCtx* context = ZSTD_createDCtx();
        TOwned() {
            if (context) ZSTD_DCtx_setParameter(context, ZSTD_d_format, ZSTD_f_zstd1_magicless);
        }
        ~TOwned() { ZSTD_freeDCtx(context); }
    };
    thread_local TOwned owned;
    return owned.context;
}

}  // namespace

bool WriteBlockFile(const std::string& path, TBlockKind kind, const TSliceKey& key, uint64_t count,
                    int width, const uint8_t* values, std::string& why, bool flush, int keptFrom) {
    uint64_t radix[3];
    Radices(key, count, radix);
    TSource source{kind, count, 1, 0, values, width, radix};
    if (kind == EGDB_DISTANCE_BLOCKS) {
        // At least 1, so that a distance of 0 stays 0. It must be set before the search for the
        // longest, since Distance subtracts it.
        source.threshold = std::max(keptFrom, 1);
        int longest = 0;
        for (uint64_t i = 0; i < count; i++) longest = std::max(longest, source.Distance(i));
        // Decided on the stored value, not the plies: with threshold 8, distances up to 262 still
        // take one byte.
        source.width = longest > 255 ? 2 : 1;
    }
    const int perBlock = EgdbPositionsPerBlock(kind, source.width);
    const uint64_t blocks = BlockCount(count, perBlock);
    std::vector<uint8_t> raw(EGDB_BLOCK_BYTES), packed(STORED_MAX);
    ZSTD_CCtx* context = Packer(ZSTD_LEVEL[kind]);
    if (context == nullptr) {
        why = path + ": cannot compress: out of memory";
        return false;
    }
    // Win/loss/draw is packed in each order of the index's parts, and the smallest kept.
    // Distances stay in the index's order, which the builder of today reads them in.
    int order = 0;
    std::vector<uint8_t> index, data, orderIndex, orderData;
    for (int o = 0; o < (kind == EGDB_WLD_BLOCKS ? 6 : 1); o++) {
        if (SameAsEarlier(radix, o)) continue;
        orderIndex.assign(size_t(blocks) * INDEX_ENTRY, 0);
        orderData.clear();
        for (uint64_t b = 0; b < blocks; b++) {
            size_t size = 0;
            // A block of zeros adds no bytes and keeps size 0 in the index, which ReadStored turns
            // back into zeros. No zstd frame is empty, so the two cases cannot be confused.
            if (!source.Block(o, b, raw.data())) {
                size =
                    ZSTD_compress2(context, packed.data(), packed.size(), raw.data(), raw.size());
                if (ZSTD_isError(size)) {
                    ZSTD_freeCCtx(context);
                    why = path + ": cannot compress: " + ZSTD_getErrorName(size);
                    return false;
                }
                orderData.insert(orderData.end(), packed.begin(), packed.begin() + ptrdiff_t(size));
            }
            Put(orderIndex.data() + b * INDEX_ENTRY, size, 4);
            // The low 32 bits of the hash over the packed bytes. An empty block gets that of the
            // start value, which is what Verify computes for it too.
            Put(orderIndex.data() + b * INDEX_ENTRY + 4,
                uint32_t(Fnv(FNV_START, packed.data(), size)), 4);
        }
        // Strictly smaller, so a tie keeps the earlier order; order 0 wins its ties and spares
        // readers the reordering. The swapped-out buffers are reset at the top of the loop.
        if (index.empty() || orderData.size() < data.size()) {
            order = o;
            index.swap(orderIndex);
            data.swap(orderData);
        }
    }
    ZSTD_freeCCtx(context);
    uint8_t header[HEADER_SIZE];
    MakeHeader(header, kind, key, count, source.width, order, source.threshold);
    // The check word covers this size and the fields before it, so it has to be computed last.
    Put(header + FIELDS, data.size(), 6);
    Put(header + FIELDS + 6, Fnv(Fnv(FNV_START, header, FIELDS + 6), index.data(), index.size()),
        8);
    TSafeFile file;
    if (!file.Create(path, TSafeFile::REPLACE_LINKS, why)) return false;
    // The results of the writes are not looked at here: Commit reports the first write error. On
    // any failure the target stays as it was.
    file.Write(header, sizeof header);
    file.Write(index.data(), index.size());
    file.Write(data.data(), data.size());
    return file.Commit(why, flush);
}

TBlockFile::~TBlockFile() {
    if (fd >= 0) ::close(fd);
}

bool TBlockFile::Open(const std::string& path, TBlockKind kind, const TSliceKey& key,
                      uint64_t positions, std::string& why) {
    // An object can be opened again. The unpacked copy must go with the old tables, or Read would
    // hand out the previous slice's values.
    if (fd >= 0) ::close(fd);
    ends.clear();
    sizes.clear();
    checks.clear();
    whole.clear();
    // Not blocking on a FIFO planted in a slice's place: it is refused below.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    // Empties the tables as well as closing, so that Read and ReadStored refuse every block number
    // after a failed opening.
    auto fail = [&](const std::string& reason) {
        ::close(fd);
        fd = -1;
        ends.clear();
        sizes.clear();
        checks.clear();
        why = reason;
        return false;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
    const uint64_t length = uint64_t(st.st_size);
    uint8_t header[HEADER_SIZE];
    if (length < HEADER_SIZE || !ReadAt(fd, header, HEADER_SIZE, 0))
        return fail("short: " + std::to_string(length) + " bytes");
    // The same magic with an earlier version: a file of the builder before.
    if (std::memcmp(header, MAGIC, 5) == 0 && header[5] >= '1' && header[5] < MAGIC[5] &&
        header[6] == '\n')
        return fail("older format");
    const int w = header[15];
    const int o = header[24];
    const int t = int(Get(header + 25, 2));
    uint8_t expected[HEADER_SIZE];
    // Width, order and threshold are copied from the file into the expected header, so the
    // comparison proves the magic, kind, key, count and block size, while these three are checked
    // by their ranges.
    MakeHeader(expected, kind, key, positions, w, o, t);
    const bool thresholdFits = kind == EGDB_WLD_BLOCKS ? t == 0 : t >= 1;
    if (std::memcmp(header, expected, FIELDS) != 0 || (w != 1 && w != 2) || o >= 6 ||
        (kind == EGDB_WLD_BLOCKS && w != 1) || !thresholdFits)
        return fail("not a slice of this kind");
    width = w;
    order = o;
    threshold = t;
    count = positions;
    // The parts' sizes are not in the file: they are worked out from the key just as the writer
    // did. Those used as divisors in StoredAt are raised to at least 1.
    Radices(key, count, radix);
    moverKingsCount = radix[1];
    otherKingsCount = std::max<uint64_t>(radix[2], 1);
    kingsCount = std::max<uint64_t>(radix[1] * radix[2], 1);
    perBlock = EgdbPositionsPerBlock(kind, width);
    const uint64_t blocks = BlockCount(count, perBlock);
    const uint64_t dataSize = Get(header + FIELDS, 6);
    dataStart = HEADER_SIZE + blocks * INDEX_ENTRY;
    // The length must match exactly, and is checked before memory is taken for the index.
    if (length < dataStart + dataSize)
        return fail("short: " + std::to_string(length) + " of " +
                    std::to_string(dataStart + dataSize) + " bytes");
    if (length > dataStart + dataSize) return fail("too long");
    std::vector<uint8_t> index(size_t(blocks) * INDEX_ENTRY);
    if (!ReadAt(fd, index.data(), index.size(), HEADER_SIZE)) return fail("unreadable");
    if (Get(header + FIELDS + 6, 8) !=
        Fnv(Fnv(FNV_START, header, FIELDS + 6), index.data(), index.size()))
        return fail("damaged: check word differs");
    // Running totals turn sizes into places: sizes 100, 0, 50 give ends 100, 100, 150, and the
    // third block starts at 150 - 50 = 100 from dataStart. The total must come out at the header's
    // size.
    uint64_t end = 0;
    for (uint64_t b = 0; b < blocks; b++) {
        const uint32_t size = uint32_t(Get(index.data() + b * INDEX_ENTRY, 4));
        end += size;
        if (size > STORED_MAX || end > dataSize) return fail("damaged: index out of order");
        ends.push_back(end);
        sizes.push_back(size);
        checks.push_back(uint32_t(Get(index.data() + b * INDEX_ENTRY + 4, 4)));
    }
    if (end != dataSize) return fail("damaged: index out of order");
    return true;
}

bool TBlockFile::Read(uint32_t b, uint8_t* out) const {
    if (order == 0) return ReadStored(b, out);
    if (b >= ends.size()) return false;
    // Held while the slice is unpacked, so other callers wait for the one copy instead of making
    // their own. ReadValues goes through ReadStored and does not take this mutex again, which
    // would deadlock.
    std::lock_guard<std::mutex> lock(wholeMutex);
    if (whole.empty()) {
        whole.resize(size_t((count + 3) / 4));
        if (!ReadValues(whole.data())) {
            // Left empty on failure, so that a later call tries again and does not take a
            // half-filled copy for the slice.
            whole.clear();
            return false;
        }
    }
    // In bytes of the packed copy, four positions each: block 1 starts at 65536 / 4 = 16384. The
    // tail of the last block is zeroed below.
    const uint64_t first = uint64_t(b) * uint64_t(perBlock) / 4;
    const size_t n = size_t(std::min<uint64_t>(EGDB_BLOCK_BYTES, whole.size() - first));
    std::memset(out, 0, EGDB_BLOCK_BYTES);
    std::memcpy(out, whole.data() + first, n);
    return true;
}

bool TBlockFile::ReadStored(uint32_t b, uint8_t* out) const {
    if (b >= ends.size()) return false;
    const size_t size = sizes[b];
    if (size == 0) {
        std::memset(out, 0, EGDB_BLOCK_BYTES);
        return true;
    }
    uint8_t stored[STORED_MAX];
    // ends holds where a block stops, hence the subtraction of its size.
    if (!ReadAt(fd, stored, size, dataStart + ends[b] - size)) return false;
    // Checked before unpacking, so damaged bytes do not reach zstd. The result must then fill the
    // block exactly.
    if (uint32_t(Fnv(FNV_START, stored, size)) != checks[b]) return false;
    ZSTD_DCtx* context = Unpacker();
    if (context == nullptr) return false;
    const size_t got = ZSTD_decompressDCtx(context, out, EGDB_BLOCK_BYTES, stored, size);
    return !ZSTD_isError(got) && got == EGDB_BLOCK_BYTES;
}

bool TBlockFile::Verify(std::string& why) const {
    // The check words only: unpacking every block would cost more than reading them.
    std::vector<uint8_t> stored;
    for (uint32_t b = 0; b < Blocks(); b++) {
        stored.resize(sizes[b]);
        if (!ReadAt(fd, stored.data(), stored.size(), dataStart + ends[b] - sizes[b]) ||
            uint32_t(Fnv(FNV_START, stored.data(), stored.size())) != checks[b]) {
            why = "damaged: block " + std::to_string(b) + " of " + std::to_string(Blocks());
            return false;
        }
    }
    return true;
}

bool TBlockFile::ReadValues(uint8_t* packed) const {
    // The reordering below ORs each value into its place, so the bytes must start at zero.
    std::memset(packed, 0, size_t((count + 3) / 4));
    std::vector<uint8_t> block(EGDB_BLOCK_BYTES);
    for (uint32_t b = 0; b < Blocks(); b++) {
        if (!ReadStored(b, block.data())) return false;
        const uint64_t first = uint64_t(b) * uint64_t(perBlock);
        const uint64_t n = std::min<uint64_t>(uint64_t(perBlock), count - first);
        // A full block holds a multiple of four positions, so each block starts on a byte and can
        // be copied whole.
        if (order == 0) {
            std::memcpy(packed + first / 4, block.data(), size_t((n + 3) / 4));
            continue;
        }
        // Stored order in, index order out: s counts along the block while the walk tells which
        // index each value belongs to.
        TWalk walk(radix, order, first);
        for (uint64_t s = 0; s < n; s++, walk.Next()) {
            const uint64_t i = walk.Index();
            packed[i / 4] |= uint8_t(EgdbWldAt(block.data(), s) << (2 * (i % 4)));
        }
    }
    // The padding past the last position reads as a draw.
    if (count % 4) packed[count / 4] &= uint8_t((1 << (2 * (count % 4))) - 1);
    return true;
}

// out needs room for count values. DistanceAt adds the threshold back, so these are plies again;
// on failure the blocks before the damaged one have already been written to it.
bool TBlockFile::ReadDistances(uint16_t* out) const {
    std::vector<uint8_t> block(EGDB_BLOCK_BYTES);
    for (uint32_t b = 0; b < Blocks(); b++) {
        if (!ReadStored(b, block.data())) return false;
        const uint64_t first = uint64_t(b) * uint64_t(perBlock);
        const uint64_t n = std::min<uint64_t>(uint64_t(perBlock), count - first);
        TWalk walk(radix, order, first);
        for (uint64_t s = 0; s < n; s++, walk.Next())
            out[walk.Index()] = uint16_t(DistanceAt(block.data(), s));
    }
    return true;
}
