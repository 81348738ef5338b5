#include "egdb/blockfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/safefile.h"

namespace {

const char MAGIC[8] = {'Q', 'E', 'G', 'D', 'B', '3', '\n', 0};
const int HEADER_SIZE = 64;
// Win/loss/draw packs small, worth the slow end of the scale; the distances, ten times larger
// and optional, take a quicker level.
const int ZSTD_LEVEL[2] = {19, 6};

uint64_t Fnv(uint64_t hash, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; i++) {
        hash ^= data[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}
const uint64_t FNV_START = 0xcbf29ce484222325ULL;

void Put(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

uint64_t Get(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; i++) value |= uint64_t(at[i]) << (8 * i);
    return value;
}

void MakeHeader(uint8_t* header, TBlockKind kind, const TSliceKey& key, uint64_t count, int width) {
    std::memset(header, 0, HEADER_SIZE);
    std::memcpy(header, MAGIC, 8);
    header[8] = uint8_t(kind);
    const int fields[6] = {key.moverMen,   key.moverKings, key.otherMen,
                           key.otherKings, key.moverRank,  key.otherRank};
    for (int i = 0; i < 6; i++) header[9 + i] = uint8_t(fields[i]);
    header[15] = uint8_t(width);
    Put(header + 16, count, 8);
}

uint64_t BlockCount(uint64_t count, int perBlock) {
    return (count + uint64_t(perBlock) - 1) / uint64_t(perBlock);
}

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

}  // namespace

bool WriteBlockFile(const std::string& path, TBlockKind kind, const TSliceKey& key, uint64_t count,
                    int width, const uint8_t* values, std::string& why, bool flush) {
    const int perBlock = EgdbPositionsPerBlock(kind, width);
    const uint64_t blocks = BlockCount(count, perBlock);
    std::vector<uint8_t> index(size_t(blocks) * 12);
    std::vector<uint8_t> data;
    std::vector<uint8_t> raw(EGDB_BLOCK_BYTES), packed(ZSTD_compressBound(EGDB_BLOCK_BYTES));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    for (uint64_t b = 0; b < blocks; b++) {
        const uint64_t first = b * uint64_t(perBlock);
        const uint64_t n = std::min<uint64_t>(uint64_t(perBlock), count - first);
        std::fill(raw.begin(), raw.end(), 0);
        if (kind == EGDB_WLD_BLOCKS) {
            for (uint64_t i = 0; i < n; i++)
                raw[size_t(i / 4)] |= uint8_t(values[first + i] << (2 * (i % 4)));
        } else {
            std::memcpy(raw.data(), values + first * uint64_t(width), size_t(n) * size_t(width));
        }
        const size_t size = ZSTD_compressCCtx(context, packed.data(), packed.size(), raw.data(),
                                              raw.size(), ZSTD_LEVEL[kind]);
        if (ZSTD_isError(size)) {
            ZSTD_freeCCtx(context);
            why = path + ": cannot compress: " + ZSTD_getErrorName(size);
            return false;
        }
        data.insert(data.end(), packed.begin(), packed.begin() + ptrdiff_t(size));
        Put(index.data() + b * 12, data.size(), 8);
        Put(index.data() + b * 12 + 8, uint32_t(Fnv(FNV_START, packed.data(), size)), 4);
    }
    ZSTD_freeCCtx(context);
    uint8_t header[HEADER_SIZE];
    MakeHeader(header, kind, key, count, width);
    Put(header + 48, data.size(), 8);
    Put(header + 56, Fnv(Fnv(FNV_START, header, 56), index.data(), index.size()), 8);
    TSafeFile file;
    if (!file.Create(path, TSafeFile::REPLACE_LINKS, why)) return false;
    file.Write(header, sizeof header);
    file.Write(index.data(), index.size());
    file.Write(data.data(), data.size());
    return file.Commit(why, flush);
}

TBlockFile::~TBlockFile() {
    if (fd >= 0) ::close(fd);
}

bool TBlockFile::Open(const std::string& path, TBlockKind kind, const TSliceKey& key,
                      uint64_t count, std::string& why) {
    if (fd >= 0) ::close(fd);
    ends.clear();
    checks.clear();
    // Not blocking on a FIFO planted in a slice's place: it is refused below.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& reason) {
        ::close(fd);
        fd = -1;
        ends.clear();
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
    const int w = header[15];
    uint8_t expected[HEADER_SIZE];
    MakeHeader(expected, kind, key, count, w);
    if (std::memcmp(header, expected, 48) != 0 || (w != 1 && w != 2))
        return fail("not a slice of this kind");
    width = w;
    perBlock = EgdbPositionsPerBlock(kind, width);
    const uint64_t blocks = BlockCount(count, perBlock);
    const uint64_t dataSize = Get(header + 48, 8);
    dataStart = HEADER_SIZE + blocks * 12;
    if (length < dataStart + dataSize)
        return fail("short: " + std::to_string(length) + " of " +
                    std::to_string(dataStart + dataSize) + " bytes");
    if (length > dataStart + dataSize) return fail("too long");
    std::vector<uint8_t> index(size_t(blocks) * 12);
    if (!ReadAt(fd, index.data(), index.size(), HEADER_SIZE)) return fail("unreadable");
    if (Get(header + 56, 8) != Fnv(Fnv(FNV_START, header, 56), index.data(), index.size()))
        return fail("damaged: check word differs");
    uint64_t previous = 0;
    for (uint64_t b = 0; b < blocks; b++) {
        const uint64_t end = Get(index.data() + b * 12, 8);
        if (end < previous || end > dataSize) return fail("damaged: index out of order");
        ends.push_back(end);
        checks.push_back(uint32_t(Get(index.data() + b * 12 + 8, 4)));
        previous = end;
    }
    return true;
}

bool TBlockFile::Read(uint32_t b, uint8_t* out) const {
    if (b >= ends.size()) return false;
    const uint64_t begin = b == 0 ? 0 : ends[b - 1];
    const size_t size = size_t(ends[b] - begin);
    uint8_t stored[EGDB_BLOCK_BYTES + 512];
    if (size > sizeof stored || !ReadAt(fd, stored, size, dataStart + begin)) return false;
    if (uint32_t(Fnv(FNV_START, stored, size)) != checks[b]) return false;
    const size_t got = ZSTD_decompress(out, EGDB_BLOCK_BYTES, stored, size);
    return !ZSTD_isError(got) && got == EGDB_BLOCK_BYTES;
}

bool TBlockFile::Verify(std::string& why) const {
    // The check words only: unpacking every block would cost more than reading them.
    std::vector<uint8_t> stored;
    for (uint32_t b = 0; b < Blocks(); b++) {
        const uint64_t begin = b == 0 ? 0 : ends[b - 1];
        stored.resize(size_t(ends[b] - begin));
        if (!ReadAt(fd, stored.data(), stored.size(), dataStart + begin) ||
            uint32_t(Fnv(FNV_START, stored.data(), stored.size())) != checks[b]) {
            why = "damaged: block " + std::to_string(b) + " of " + std::to_string(Blocks());
            return false;
        }
    }
    return true;
}
