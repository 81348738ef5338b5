#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "strong/bitmove.h"
#include "strong/bitposition.h"

// The opening book: for each position of the opening the strong engine has searched, the
// moves it may play there, each with a weight. Kept as one file, read whole at start and
// looked up by binary search on the position's key, so probing allocates nothing.
//
// The file, all numbers little-endian:
//   header  "QRLBOOK" and a 0 byte, version (u32), entry count (u32),
//           FNV-1a 64 of the entry bytes (u64)                             24 bytes
//   entry   position key (u64), captured set (u32), from, to, route, weight (u8 each)
//           sorted by key, then by weight downwards                        16 bytes each

namespace strong {

struct BookEntry {
    uint64_t key;  // Position::key
    Move move;
    int weight;  // 1..255
};

// One move of a position in the book.
struct BookMove {
    Move move;
    int weight;
};

class Book {
  public:
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kHeaderBytes = 24;
    static constexpr size_t kEntryBytes = 16;
    // Far beyond any book the builder writes; a larger count is a damaged file.
    static constexpr uint32_t kMaxEntries = 1u << 22;
    static constexpr int kMaxWeight = 255;

    Book() = default;
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Reads the whole file. On failure the book keeps what it held and error says what is
    // wrong with the file (naming it): wrong magic or version, a size that does not match
    // the count, a bad checksum, keys out of order, a square, route or weight out of range,
    // a move given twice for one position.
    bool Load(const std::string& path, std::string& error);
    // The same from the bytes of a file; what error says names no file.
    bool LoadBytes(const uint8_t* bytes, size_t size, std::string& error);
    void Clear();

    int Size() const { return count_; }
    const BookEntry& Entry(int i) const { return entries_[i]; }

    // The book's moves of the position that are legal there, with their weights, in the
    // file's order (weights downwards); an entry whose move the position does not have (a
    // key met by chance, a damaged entry) is left out. At most capacity; returns how many.
    int Moves(const Position& position, BookMove* out, int capacity) const;
    // One of those moves chosen at random by weight, the same for the same seed and
    // position; false when the book has no legal move for the position.
    bool Probe(const Position& position, uint64_t seed, Move& move) const;

  private:
    BookEntry* entries_ = nullptr;
    int count_ = 0;
};

// The file's bytes for entries, which need not be sorted; each weight 1..255, squares and
// route in range. Empty, with the reason in error, when an entry is out of range, a move is
// given twice for one position or there are too many entries.
std::string EncodeBook(const BookEntry* entries, size_t count, std::string& error);
// The same written to path safely (an existing file stays whole if anything fails).
bool WriteBook(const std::string& path, const BookEntry* entries, size_t count, std::string& error);

}  // namespace strong
