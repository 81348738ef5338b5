/*
 * Reads, queries and writes the opening book. Load checks and reads the file, then LoadBytes
 * validates the header, the checksum and each entry in a new array, which replaces the old one
 * only when all of it has passed. Moves finds a position's run of entries by binary search and
 * keeps those the move generator also lists; Probe draws one of them by weight. In the other
 * direction EncodeBook checks, sorts and serialises entries, and WriteBook saves the bytes. Both
 * directions share EntryProblem and SameMove, so they apply the same limits and the same idea of a
 * duplicate.
 */
#include "strong/book.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/safefile.h"
#include "strong/bitmovegen.h"
#include "strong/zobrist.h"

namespace strong {

namespace {

constexpr char kMagic[8] = {'Q', 'R', 'L', 'B', 'O', 'O', 'K', 0};

uint64_t Fnv1a(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; i++) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Goes from the last byte to the first, so the first ends up lowest whatever the machine's own
// byte order: the bytes 2, 1 give 1 * 256 + 2 = 258. A count above 8 would shift the first-read
// bytes out.
uint64_t Read(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[i];
    return value;
}

void Append(std::string& out, uint64_t value, int count) {
    for (int i = 0; i < count; i++) out.push_back(char(uint8_t(value >> (8 * i))));
}

// What is wrong with an entry on its own; empty when nothing.
std::string EntryProblem(const BookEntry& e) {
    if (e.move.from >= kSquares || e.move.to >= kSquares) return "a square out of range";
    if (e.move.route >= kMaxMoves) return "a capture route out of range";
    if (e.weight < 1 || e.weight > Book::kMaxWeight) return "a weight out of range";
    return "";
}

// The weight is left out on purpose: one move with two different weights is still a move given
// twice.
bool SameMove(const BookEntry& a, const BookEntry& b) {
    return a.key == b.key && a.move == b.move;
}

// Keys upwards; a position's moves by weight downwards, then by squares, so that equal
// entries always come out in one order.
bool Before(const BookEntry& a, const BookEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.weight != b.weight) return a.weight > b.weight;
    if (a.move.from != b.move.from) return a.move.from < b.move.from;
    if (a.move.to != b.move.to) return a.move.to < b.move.to;
    if (a.move.captured != b.move.captured) return a.move.captured < b.move.captured;
    return a.move.route < b.move.route;
}

// The first entry of key in the sorted entries, or count.
int LowerBound(const BookEntry* entries, int count, uint64_t key) {
    // Entries before low have smaller keys and entries from high on do not. With keys 3, 7, 7, 9
    // and key 7, middle is 2, then 1, then 0, and low ends at 1, the first of the two sevens.
    // Moves needs the first, since it walks forward from there.
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (entries[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

Book::~Book() {
    delete[] entries_;
}

void Book::Clear() {
    delete[] entries_;
    // The pointer must not outlive the array: the destructor and the next successful load both
    // delete whatever it holds.
    entries_ = nullptr;
    count_ = 0;
}

bool Book::Load(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": cannot open the book (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat info;
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        error = path + ": not a regular file";
        return false;
    }
    // The bound, 24 + 4194304 * 16 = 67108888 bytes, is tested before the buffer is allocated, so
    // a huge file costs no memory.
    const size_t largest = kHeaderBytes + size_t(kMaxEntries) * kEntryBytes;
    if (size_t(info.st_size) > largest) {
        std::fclose(file);
        error = path + ": " + std::to_string(info.st_size) + " bytes, too large for a book";
        return false;
    }
    std::vector<uint8_t> bytes(size_t(info.st_size));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // The stream's error flag has to be read before fclose, after which file may not be used.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError || got != bytes.size()) {
        error = path + ": cannot read the book";
        return false;
    }
    std::string why;
    if (!LoadBytes(bytes.data(), bytes.size(), why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

bool Book::LoadBytes(const uint8_t* bytes, size_t size, std::string& error) {
    if (size < kHeaderBytes) {
        error = "not a book file (" + std::to_string(size) + " bytes, shorter than its header)";
        return false;
    }
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        error = "not a book file (wrong magic)";
        return false;
    }
    const uint32_t version = uint32_t(Read(bytes + 8, 4));
    if (version != kVersion) {
        error = "book version " + std::to_string(version) + ", this program reads version " +
                std::to_string(kVersion);
        return false;
    }
    const uint32_t count = uint32_t(Read(bytes + 12, 4));
    if (count > kMaxEntries) {
        error = "damaged book: " + std::to_string(count) + " entries, more than a book holds";
        return false;
    }
    // The exact size is required, so two entries mean 24 + 32 = 56 bytes and neither a cut nor a
    // trailing byte passes. This is also what keeps the entry loop below inside the buffer.
    const size_t expected = kHeaderBytes + size_t(count) * kEntryBytes;
    if (size != expected) {
        error = "damaged book: " + std::to_string(size) + " bytes where its " +
                std::to_string(count) + " entries make " + std::to_string(expected);
        return false;
    }
    const uint8_t* data = bytes + kHeaderBytes;
    // The checksum covers the entries only, which is why the header's fields have checks of their
    // own above.
    if (Fnv1a(data, size - kHeaderBytes) != Read(bytes + 16, 8)) {
        error = "damaged book: bad checksum";
        return false;
    }
    BookEntry* entries = new (std::nothrow) BookEntry[count == 0 ? 1 : count];
    if (entries == nullptr) {
        error = "not enough memory for the book";
        return false;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* p = data + size_t(i) * kEntryBytes;
        BookEntry& e = entries[i];
        e.key = Read(p, 8);
        e.move.captured = Bitboard(Read(p + 8, 4));
        e.move.from = p[12];
        e.move.to = p[13];
        e.move.route = p[14];
        e.weight = p[15];
        std::string why = EntryProblem(e);
        if (why.empty() && i > 0 && e.key < entries[i - 1].key) why = "keys out of order";
        // Walks back over the entries of the same key only. Since keys are already known not to
        // decrease, equal ones are adjacent and no duplicate can lie further back. The order of
        // weights within a key is not checked.
        for (uint32_t j = i; why.empty() && j > 0 && entries[j - 1].key == e.key; j--)
            if (SameMove(entries[j - 1], e)) why = "a move given twice";
        if (!why.empty()) {
            delete[] entries;
            error = "damaged book: entry " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    // Nothing can fail from here on, so the old entries are given up only now; each earlier return
    // leaves the book as it was.
    delete[] entries_;
    entries_ = entries;
    count_ = int(count);
    return true;
}

int Book::Moves(const Position& position, BookMove* out, int capacity) const {
    int i = LowerBound(entries_, count_, position.key);
    // Testing i first matters: in an empty book entries_ is null and LowerBound gives 0, which
    // equals count_.
    if (i == count_ || entries_[i].key != position.key) return 0;
    MoveList list;
    GenerateMoves(position, list);
    int n = 0;
    for (; i < count_ && entries_[i].key == position.key && n < capacity; i++) {
        const Move& wanted = entries_[i].move;
        // The key alone does not prove that the entry belongs to this position, so a move is
        // handed out only if the generator lists it too.
        for (const Move& m : list) {
            if (m == wanted) {
                out[n++] = BookMove{m, entries_[i].weight};
                break;
            }
        }
    }
    return n;
}

bool Book::Probe(const Position& position, uint64_t seed, Move& move) const {
    BookMove moves[kMaxMoves];
    const int n = Moves(position, moves, kMaxMoves);
    if (n == 0) return false;
    long long total = 0;
    for (int i = 0; i < n; i++) total += moves[i].weight;
    // Mixing in the key lets one seed draw differently in different positions while staying
    // repeatable in each.
    uint64_t state = seed ^ position.key;
    // Each weight is at least 1, so total is above 0 and pick falls in 0 to total - 1. With
    // weights 255 and 64 the total is 319: a pick of 254 goes below zero at the first move, while
    // 260 leaves 5 and goes below zero at the second.
    long long pick = (long long)(detail::SplitMix64(state) % uint64_t(total));
    for (int i = 0; i < n; i++) {
        pick -= moves[i].weight;
        if (pick < 0) {
            move = moves[i].move;
            return true;
        }
    }
    move = moves[n - 1].move;
    return true;
}

std::string EncodeBook(const BookEntry* entries, size_t count, std::string& error) {
    if (count > Book::kMaxEntries) {
        error = std::to_string(count) + " entries, more than a book holds";
        return "";
    }
    std::vector<BookEntry> sorted(entries, entries + count);
    for (size_t i = 0; i < count; i++) {
        // Checked before the sort, so that the number in the error is the entry's place in the
        // caller's array.
        if (const std::string why = EntryProblem(sorted[i]); !why.empty()) {
            error = "entry " + std::to_string(i) + ": " + why;
            return "";
        }
    }
    std::sort(sorted.begin(), sorted.end(), Before);
    // Equal moves of a position sort next to one another only when their weights are equal;
    // compare each with the rest of its position.
    for (size_t i = 0; i < count; i++) {
        for (size_t j = i + 1; j < count && sorted[j].key == sorted[i].key; j++) {
            if (SameMove(sorted[i], sorted[j])) {
                error = "a move given twice for one position";
                return "";
            }
        }
    }
    std::string body;
    body.reserve(count * Book::kEntryBytes);
    for (const BookEntry& e : sorted) {
        Append(body, e.key, 8);
        Append(body, e.move.captured, 4);
        Append(body, e.move.from, 1);
        Append(body, e.move.to, 1);
        Append(body, e.move.route, 1);
        Append(body, uint64_t(e.weight), 1);
    }
    std::string out(kMagic, sizeof kMagic);
    Append(out, Book::kVersion, 4);
    Append(out, count, 4);
    Append(out, Fnv1a(reinterpret_cast<const uint8_t*>(body.data()), body.size()), 8);
    return out + body;
}

bool WriteBook(const std::string& path, const BookEntry* entries, size_t count,
               std::string& error) {
    std::string why;
    const std::string bytes = EncodeBook(entries, count, why);
    // An empty string can only mean failure, because a book without entries still encodes to its
    // 24-byte header.
    if (bytes.empty()) {
        error = path + ": " + why;
        return false;
    }
    return SafeWriteFile(path, bytes, &error);
}

}  // namespace strong
