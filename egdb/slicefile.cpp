#include "slicefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "safefile.h"

namespace {

const char MAGIC[8] = {'Q', 'E', 'G', 'D', 'B', '2', '\n', 0};

uint64_t Fnv(uint64_t hash, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; i++) {
        hash ^= data[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void PutWord(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; i++) at[i] = uint8_t(value >> (8 * i));
}

uint64_t GetWord(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 0; i < 8; i++) value |= uint64_t(at[i]) << (8 * i);
    return value;
}

void MakeHeader(uint8_t* header, const TSliceKey& key, uint64_t count) {
    std::memset(header, 0, EGDB_HEADER_SIZE);
    std::memcpy(header, MAGIC, 8);
    const int fields[6] = {key.moverMen,   key.moverKings, key.otherMen,
                           key.otherKings, key.moverRank,  key.otherRank};
    for (int i = 0; i < 6; i++) header[8 + i] = uint8_t(fields[i]);
    PutWord(header + 16, count);
}

uint64_t CheckWord(const uint8_t* header, const std::vector<uint8_t>& values) {
    return Fnv(Fnv(0xcbf29ce484222325ULL, header, 24), values.data(), values.size());
}

}  // namespace

std::string SlicePath(const std::string& dir, const TSliceKey& key) {
    char name[32];
    key.FileName(name, sizeof name);
    return dir + "/" + name;
}

bool WriteSliceFile(const std::string& path, const TSliceKey& key, uint64_t count,
                    const std::vector<uint8_t>& values, std::string& why, bool flush) {
    uint8_t header[EGDB_HEADER_SIZE];
    MakeHeader(header, key, count);
    PutWord(header + 24, CheckWord(header, values));
    // A link at the slice's name is replaced, never written through.
    TSafeFile file;
    if (!file.Create(path, TSafeFile::REPLACE_LINKS, why)) return false;
    file.Write(header, sizeof header);
    file.Write(values.data(), values.size());
    return file.Commit(why, flush);
}

bool ReadSliceFile(const std::string& path, const TSliceKey& key, uint64_t count,
                   std::vector<uint8_t>& values, std::string& why) {
    // Not blocking on a FIFO planted in a slice's place: it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    const size_t dataSize = size_t(count);
    uint8_t header[EGDB_HEADER_SIZE];
    values.assign(dataSize, 0);
    size_t got = 0;
    bool failed = false;
    auto readInto = [&](uint8_t* to, size_t size) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, to + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            done += size_t(n);
        }
        got += done;
        return done == size;
    };
    const bool whole = readInto(header, sizeof header) && readInto(values.data(), dataSize);
    uint8_t extra;
    const bool longer = whole && ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (failed) {
        why = "unreadable";
    } else if (!whole) {
        why = "short: " + std::to_string(got) + " of " +
              std::to_string(dataSize + EGDB_HEADER_SIZE) + " bytes";
    } else if (longer) {
        why = "too long";
    } else {
        uint8_t expected[EGDB_HEADER_SIZE];
        MakeHeader(expected, key, count);
        if (std::memcmp(header, expected, 24) != 0)
            why = "not a slice of this kind";
        else if (GetWord(header + 24) != CheckWord(header, values))
            why = "damaged: check word differs";
        else
            return true;
    }
    values.clear();
    values.shrink_to_fit();
    return false;
}
