/*
 * Checks an opening book from three sides: its byte format, the choice of a move from it, and the
 * builder that fills it from searched openings. The common path is that entries go through
 * EncodeBook to bytes, the bytes through LoadBytes into a Book, and the Book is then asked with
 * Moves or Probe. SmallBook and TwoOpenings make fresh inputs on every call, so no test depends on
 * what another did to them. The last two tests leave this path: one looks for files in the user's
 * data folder, the other walks the opening positions of the shipped book.
 */
#include "strong/book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/bookbuilder.h"
#include "strong/bookplace.h"
#include "strong/search.h"
#include "tests/strong/core_positions.h"

namespace strong {
namespace {

// A text that does not parse is reported by CorePosition as a test failure; what comes back then
// is an empty board with White to move.
Position FromFen(const std::string& fen) {
    return Position::FromCore(CorePosition(fen));
}

// The text is matched against the moves generated for p, so the result is a complete Move with its
// captures and route, not just two squares. A failed match is recorded with EXPECT, because ASSERT
// cannot be used in a function that returns a value, and the caller goes on.
Move MoveOf(const Position& p, const std::string& text) {
    MoveList list;
    GenerateMoves(p, list);
    Move m{};
    EXPECT_EQ(MatchMoveText(text, p, list, &m), TMoveMatch::Found) << text;
    return m;
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The checksum as the file keeps it, for cases that must get past it.
void Reseal(std::vector<uint8_t>& file) {
    // This is 64-bit FNV-1a: XOR the byte first, then multiply. Only the bytes after the header
    // are hashed, so a test that changes nothing but a header field does not need to reseal.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = Book::kHeaderBytes; i < file.size(); i++) {
        hash ^= file[i];
        hash *= 0x100000001B3ull;
    }
    // The lowest byte goes first: a hash of 0x0102030405060708 puts 08 in byte 16 and 01 in byte
    // 23.
    for (int i = 0; i < 8; i++) file[16 + size_t(i)] = uint8_t(hash >> (8 * i));
}

// Three entries of the start, one of the position after 11-15, one that the start does not
// have (a man of White's moved by Black) under the start's key.
std::vector<BookEntry> SmallBook() {
    // The entries are listed neither by key nor by weight, so the encoder has sorting to do. The
    // three legal weights of the start add up to 200 + 50 + 5 = 255, the divisor the draw test in
    // BookProbe counts with.
    const Position start = Position::Start();
    const Position after = start.After(MoveOf(start, "11-15"));
    Move foreign = MoveOf(after, "22-18");
    return {
        {start.key, MoveOf(start, "11-15"), 200},
        {after.key, MoveOf(after, "23-19"), 255},
        {start.key, MoveOf(start, "9-14"), 50},
        {start.key, MoveOf(start, "10-15"), 5},
        {start.key, foreign, 100},
    };
}

TEST(BookFile, RoundTripKeepsEveryEntrySortedByKey) {
    // Two keys are present, one of them four times, so both the order between keys and the order
    // inside one key are exercised.
    const std::vector<BookEntry> entries = SmallBook();
    std::string error;
    const std::string bytes = EncodeBook(entries.data(), entries.size(), error);
    ASSERT_FALSE(bytes.empty()) << error;
    EXPECT_EQ(bytes.size(), Book::kHeaderBytes + entries.size() * Book::kEntryBytes);

    Book book;
    const std::vector<uint8_t> file = Bytes(bytes);
    ASSERT_TRUE(book.LoadBytes(file.data(), file.size(), error)) << error;
    ASSERT_EQ(book.Size(), int(entries.size()));
    for (int i = 1; i < book.Size(); i++) {
        // Keys may repeat, hence "less or equal". Inside a run of equal keys the weights must not
        // rise, so the first entry of a run is its heaviest; the builder test below relies on
        // that.
        EXPECT_LE(book.Entry(i - 1).key, book.Entry(i).key);
        if (book.Entry(i - 1).key == book.Entry(i).key) {
            EXPECT_GE(book.Entry(i - 1).weight, book.Entry(i).weight);
        }
    }
    // The position of an entry changes in sorting, so each one is searched for by its content.
    // With the sizes already equal and the five entries all different, finding each of them means
    // nothing was lost or altered.
    for (const BookEntry& e : entries) {
        bool found = false;
        for (int i = 0; i < book.Size(); i++) {
            const BookEntry& b = book.Entry(i);
            found = found || (b.key == e.key && b.move == e.move && b.weight == e.weight);
        }
        EXPECT_TRUE(found) << "weight " << e.weight;
    }
    // The same entries in another order make the same file.
    std::vector<BookEntry> reversed(entries.rbegin(), entries.rend());
    // The bytes depend on the set of entries alone. The tests comparing books built with several
    // threads or in shards need this, since they compare whole files.
    EXPECT_EQ(EncodeBook(reversed.data(), reversed.size(), error), bytes);
}

TEST(BookFile, WrittenAndLoadedFromDisk) {
    const std::vector<BookEntry> entries = SmallBook();
    const std::string path = testing::TempDir() + "book_roundtrip.book";
    std::string error;
    ASSERT_TRUE(WriteBook(path, entries.data(), entries.size(), error)) << error;
    Book book;
    ASSERT_TRUE(book.Load(path, error)) << error;
    EXPECT_EQ(book.Size(), int(entries.size()));
    // With the file gone, the same Book is loaded again: the call must fail, name the path and
    // leave the five entries from the first load in place.
    std::remove(path.c_str());
    EXPECT_FALSE(book.Load(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_EQ(book.Size(), int(entries.size())) << "a failed load keeps the book";
}

TEST(BookFile, EmptyBookIsAHeaderOnly) {
    std::string error;
    // Zero entries are valid input and give a header, not an empty string. An empty string is left
    // free to mean that encoding was refused.
    const std::string bytes = EncodeBook(nullptr, 0, error);
    ASSERT_EQ(bytes.size(), Book::kHeaderBytes);
    Book book;
    const std::vector<uint8_t> file = Bytes(bytes);
    ASSERT_TRUE(book.LoadBytes(file.data(), file.size(), error)) << error;
    EXPECT_EQ(book.Size(), 0);
    Move m;
    EXPECT_FALSE(book.Probe(Position::Start(), 1, m));
}

TEST(BookFile, EncoderRefusesEntriesOutOfRange) {
    const Position start = Position::Start();
    const Move m = MoveOf(start, "11-15");
    // Squares run from 0 to 31, so 32 is the first value off the board. Likewise kMaxMoves is the
    // first route refused below. Testing the nearest bad value catches a check that is off by one.
    Move offBoard = m;
    offBoard.to = 32;
    Move farRoute = m;
    farRoute.route = kMaxMoves;
    const struct {
        const char* name;
        std::vector<BookEntry> entries;
        const char* message;
    } cases[] = {
        {"weight 0", {{start.key, m, 0}}, "weight"},
        {"weight 256", {{start.key, m, 256}}, "weight"},
        {"square 32", {{start.key, offBoard, 9}}, "square"},
        {"route", {{start.key, farRoute, 9}}, "route"},
        {"the same move twice", {{start.key, m, 9}, {start.key, m, 10}}, "twice"},
    };
    // Weights 0 and 256 lie just outside the accepted 1 to 255; SmallBook shows that 255 itself
    // passes. The last case differs only in weight, so a repeat is judged by key and move.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(EncodeBook(c.entries.data(), c.entries.size(), error).empty()) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BookFile, DamageIsRefusedWithTheReasonAndTheBookKept) {
    const std::vector<BookEntry> entries = SmallBook();
    std::string error;
    const std::vector<uint8_t> good = Bytes(EncodeBook(entries.data(), entries.size(), error));
    ASSERT_FALSE(good.empty()) << error;
    // Offsets of the first two entries in the sorted file, used further down to copy one over the
    // other.
    const size_t firstEntry = Book::kHeaderBytes;
    const size_t secondEntry = firstEntry + Book::kEntryBytes;

    // Each row damages a fresh copy of the good file and names a part of the message it must
    // cause. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers. Byte 8 belongs to the version and bytes 12 to 15 to the count, lowest byte first:
    // lowering byte 12 turns 5 entries into 4, while 0x7F in byte 15 makes the count huge.
    const struct {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
        const char* message;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, "shorter than its header"},
        {"header cut", [](std::vector<uint8_t>& f) { f.resize(20); }, "shorter than its header"},
        {"an entry cut", [](std::vector<uint8_t>& f) { f.pop_back(); }, "bytes where"},
        {"a byte too many", [](std::vector<uint8_t>& f) { f.push_back(0); }, "bytes where"},
        {"wrong magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "wrong magic"},
        {"wrong version", [](std::vector<uint8_t>& f) { f[8] = 2; }, "version 2"},
        {"count beyond any book", [](std::vector<uint8_t>& f) { f[15] = 0x7F; }, "more than"},
        {"count too small", [](std::vector<uint8_t>& f) { f[12]--; }, "bytes where"},
        {"bad checksum", [](std::vector<uint8_t>& f) { f[f.size() - 1] ^= 1; }, "checksum"},
        {"unsorted keys",
         [](std::vector<uint8_t>& f) {
             // The file's first and last entries swapped: the largest key first.
             const size_t last = f.size() - Book::kEntryBytes;
             // The entries are swapped whole, so each stays valid by itself and only the order is
             // wrong.
             for (size_t i = 0; i < Book::kEntryBytes; i++)
                 std::swap(f[Book::kHeaderBytes + i], f[last + i]);
             // The swap changes the hashed bytes. With the old checksum the file would be refused
             // for that, and the order check would go untested.
             Reseal(f);
         },
         "out of order"},
        {"weight 0",
         [](std::vector<uint8_t>& f) {
             // Byte 15 of an entry holds its weight. EncodeBook refuses a weight of 0, so such a
             // file can only be made by changing the bytes.
             f[Book::kHeaderBytes + 15] = 0;
             Reseal(f);
         },
         "weight"},
        {"square off the board",
         [](std::vector<uint8_t>& f) {
             // Byte 12 of an entry holds a square, and 40 lies beyond the last square, 31.
             f[Book::kHeaderBytes + 12] = 40;
             Reseal(f);
         },
         "square"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        c.damage(file);
        Book book;
        // The good book is loaded first so that the failed load has something to lose; the size
        // check at the end of the loop shows that it kept it.
        ASSERT_TRUE(book.LoadBytes(good.data(), good.size(), error)) << error;
        // Cleared so that a message left from an earlier row cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(book.LoadBytes(file.data(), file.size(), error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(book.Size(), int(entries.size())) << c.name << ": the old book is kept";
    }

    // Any one bit changed anywhere: the header's fields or the checksum catch it.
    for (size_t byte = 0; byte < good.size(); byte++) {
        for (int bit = 0; bit < 8; bit++) {
            std::vector<uint8_t> file = good;
            file[byte] ^= uint8_t(1 << bit);
            Book book;
            EXPECT_FALSE(book.LoadBytes(file.data(), file.size(), error))
                << "byte " << byte << " bit " << bit;
        }
    }

    // A move given twice for one position, sealed as a good file would be.
    std::vector<uint8_t> twice = good;
    // The size and the count stay right, and the keys stay in order because the smallest key is
    // merely repeated. The repeated move is thus the only thing left to refuse.
    std::memcpy(twice.data() + secondEntry, twice.data() + firstEntry, Book::kEntryBytes);
    Reseal(twice);
    Book book;
    EXPECT_FALSE(book.LoadBytes(twice.data(), twice.size(), error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;

    // Load names the file.
    const std::string path = testing::TempDir() + "book_damaged.book";
    // The stream is a temporary, so it is closed and its bytes written out at the end of this
    // statement, before Load opens the file. Seven bytes are fewer than a header needs.
    std::ofstream(path, std::ios::binary).write("QRLBOOK", 7);
    EXPECT_FALSE(book.Load(path, error));
    // A search with rfind from position 0 can match only at the very start, so this asks whether
    // the message begins with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    std::remove(path.c_str());
}

TEST(BookProbe, GivesOnlyTheLegalMovesWithTheirWeights) {
    const std::vector<BookEntry> entries = SmallBook();
    std::string error;
    const std::vector<uint8_t> file = Bytes(EncodeBook(entries.data(), entries.size(), error));
    Book book;
    ASSERT_TRUE(book.LoadBytes(file.data(), file.size(), error)) << error;
    const Position start = Position::Start();

    BookMove moves[kMaxMoves];
    // Four entries carry the start's key. The one of weight 100 is not a legal move there and
    // drops out from between 200 and 50, leaving the rest in falling order of weight.
    const int n = book.Moves(start, moves, kMaxMoves);
    ASSERT_EQ(n, 3) << "the foreign move is left out";
    const std::pair<const char*, int> expected[] = {{"11-15", 200}, {"9-14", 50}, {"10-15", 5}};
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(MoveText(start, moves[i].move), expected[i].first);
        EXPECT_EQ(moves[i].weight, expected[i].second);
    }
    EXPECT_EQ(book.Moves(start, moves, 1), 1) << "the capacity holds";

    const Position after = start.After(MoveOf(start, "11-15"));
    ASSERT_EQ(book.Moves(after, moves, kMaxMoves), 1);
    EXPECT_EQ(MoveText(after, moves[0].move), "23-19");
    // After 11-15 23-19 comes a position whose key is not in the file, which gives zero moves and
    // no error.
    EXPECT_EQ(book.Moves(after.After(moves[0].move), moves, kMaxMoves), 0);

    // The choice follows the weights and is the same for the same seed.
    std::map<std::string, int> chosen;
    // Each move is expected in proportion to its share of 255: 25800 * 200 / 255 = 20235, 25800 *
    // 50 / 255 = 5058 and 25800 * 5 / 255 = 505. The tolerances are 516 for the first two and 258
    // for the rare one. If the foreign weight of 100 still counted in the total, 11-15 would come
    // out near 14535 and fail.
    const int draws = 25800;
    for (int seed = 0; seed < draws; seed++) {
        Move m;
        ASSERT_TRUE(book.Probe(start, uint64_t(seed), m));
        Move again;
        ASSERT_TRUE(book.Probe(start, uint64_t(seed), again));
        EXPECT_EQ(m, again);
        chosen[MoveText(start, m)]++;
    }
    ASSERT_EQ(chosen.size(), 3u) << "only the legal moves are chosen";
    EXPECT_NEAR(chosen["11-15"], draws * 200 / 255, draws / 50);
    EXPECT_NEAR(chosen["9-14"], draws * 50 / 255, draws / 50);
    EXPECT_NEAR(chosen["10-15"], draws * 5 / 255, draws / 100);
}

TEST(BookProbe, AKeyWhoseMovesAreAllForeignIsNotInTheBook) {
    const Position start = Position::Start();
    // Two different moves are needed, as the encoder refuses the same move twice under one key. It
    // accepts these because it sees only keys and moves, not positions; legality is settled when
    // the book is asked.
    const Position after = start.After(MoveOf(start, "11-15"));
    // Under the start's key, moves only the position after 11-15 has.
    const std::vector<BookEntry> entries = {{start.key, MoveOf(after, "22-18"), 9},
                                            {start.key, MoveOf(after, "24-20"), 9}};
    std::string error;
    const std::vector<uint8_t> file = Bytes(EncodeBook(entries.data(), entries.size(), error));
    Book book;
    ASSERT_TRUE(book.LoadBytes(file.data(), file.size(), error)) << error;
    Move m;
    EXPECT_FALSE(book.Probe(start, 7, m));
}

// The first argument is how far a move's score lies behind the best one, the second the margin. A
// quarter of the margin behind already halves the weight, 255 to 128, and the edge still gets 16.
// A margin of 0 must work too, and far beyond the margin the weight stays at least 1, since the
// encoder refuses 0.
TEST(BookWeight, BestIsHeaviestAndTheMarginsEdgeLightest) {
    EXPECT_EQ(BookWeight(0, 20), 255);
    EXPECT_EQ(BookWeight(5, 20), 128);
    EXPECT_EQ(BookWeight(20, 20), 16);
    EXPECT_EQ(BookWeight(0, 0), 255);
    EXPECT_GE(BookWeight(1000, 20), 1);
    // Strictly falling over the whole margin: rounding to whole weights must not make two
    // neighbouring scores equal.
    for (int behind = 1; behind <= 20; behind++)
        EXPECT_LT(BookWeight(behind, 20), BookWeight(behind - 1, 20));
}

// Two lines from the start, searched to a small depth.
std::vector<BookOpening> TwoOpenings() {
    std::vector<BookOpening> openings(2);
    for (BookOpening& o : openings) o.start = Position::Start();
    // Each text is read in the position it is played from, so p has to advance with every move and
    // go back to the start before the second line.
    Position p = Position::Start();
    for (const char* text : {"11-15", "23-19", "8-11"}) {
        const Move m = MoveOf(p, text);
        openings[0].moves.push_back(m);
        p = p.After(m);
    }
    p = Position::Start();
    for (const char* text : {"9-13", "22-18"}) {
        const Move m = MoveOf(p, text);
        openings[1].moves.push_back(m);
        p = p.After(m);
    }
    return openings;
}

// Builds and encodes in one step, so that two builds can be compared as strings. The options come
// by value, which lets a caller change its own between calls; figures may be null when the caller
// does not need them.
std::string Build(const std::vector<BookOpening>& openings, BookBuildOptions options,
                  BookBuildFigures* figures = nullptr) {
    std::vector<BookEntry> entries;
    BookBuildFigures f;
    std::string error;
    EXPECT_TRUE(BuildBook(openings, options, nullptr, nullptr, nullptr, entries, f, error))
        << error;
    if (figures) *figures = f;
    const std::string bytes = EncodeBook(entries.data(), entries.size(), error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

TEST(BookBuilder, AFixedDepthGivesTheSameFileWithAnyThreads) {
    BookBuildOptions options;
    // The limit is a depth and not a time, because a search cut off by the clock could end
    // differently on each run and the files would not match.
    options.plies = 3;
    options.depth = 3;
    options.hashMb = 1;
    options.threads = 1;
    BookBuildFigures figures;
    const std::string one = Build(TwoOpenings(), options, &figures);
    options.threads = 4;
    EXPECT_EQ(Build(TwoOpenings(), options), one);
    // Run a second time with four threads, since a result that depends on thread timing may agree
    // once by luck.
    EXPECT_EQ(Build(TwoOpenings(), options), one);

    // The positions on the way (start, 11-15, 11-15 23-19, 9-13) and the two openings' own at
    // least, each with its moves; every entry legal where it stands, the best of each 255.
    EXPECT_GE(figures.positions, 6);
    Book book;
    std::string error;
    const std::vector<uint8_t> file = Bytes(one);
    ASSERT_TRUE(book.LoadBytes(file.data(), file.size(), error)) << error;
    EXPECT_EQ(book.Size(), figures.entries);
    for (int i = 0; i < book.Size(); i++) {
        // Skips all but the first entry of each key. Entries are sorted heaviest first within a
        // key, so that first one is the best move and must weigh 255.
        if (i > 0 && book.Entry(i - 1).key == book.Entry(i).key) continue;
        EXPECT_EQ(book.Entry(i).weight, 255) << "entry " << i;
    }
    Position p = Position::Start();
    for (const BookOpening& o : TwoOpenings()) {
        // Replays the opening from its own start. Every position passed must have moves in the
        // book, and so must the one reached after the last move.
        p = o.start;
        BookMove moves[kMaxMoves];
        for (const Move& m : o.moves) {
            EXPECT_GT(book.Moves(p, moves, kMaxMoves), 0);
            p = p.After(m);
        }
        EXPECT_GT(book.Moves(p, moves, kMaxMoves), 0) << "the opening's own position";
    }
}

TEST(BookBuilder, ShardsMergedMakeTheWholeBook) {
    BookBuildOptions options;
    options.plies = 2;
    options.depth = 2;
    options.hashMb = 1;
    const std::string whole = Build(TwoOpenings(), options);
    std::vector<std::vector<uint8_t>> parts;
    options.shards = 3;
    // The option itself is the loop counter, so each pass builds shard 0, 1 or 2 of 3 from the
    // same openings.
    for (options.shard = 0; options.shard < 3; options.shard++)
        parts.push_back(Bytes(Build(TwoOpenings(), options)));
    Book books[3];
    std::vector<const Book*> order;
    std::string error;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(books[i].LoadBytes(parts[size_t(i)].data(), parts[size_t(i)].size(), error));
        // Only pointers are collected, so the books must stay where they are until MergeBooks
        // returns; a fixed array ensures that.
        order.push_back(&books[i]);
    }
    const std::vector<BookEntry> merged = MergeBooks(order);
    EXPECT_EQ(EncodeBook(merged.data(), merged.size(), error), whole);
}

TEST(BookBuilder, MergeKeepsTheFirstBooksMovesOfAPosition) {
    const Position start = Position::Start();
    const std::vector<BookEntry> first = {{start.key, MoveOf(start, "11-15"), 9}};
    // The second book offers two other moves for the start and one move under a key the first
    // lacks. Merging goes by key, not by move: both start moves are dropped although the first
    // book has neither, and only the entry under key ^ 1 is added, which gives 2 entries.
    const std::vector<BookEntry> second = {{start.key, MoveOf(start, "9-14"), 7},
                                           {start.key, MoveOf(start, "10-14"), 7},
                                           {start.key ^ 1, MoveOf(start, "9-13"), 3}};
    std::string error;
    const std::vector<uint8_t> a = Bytes(EncodeBook(first.data(), first.size(), error));
    const std::vector<uint8_t> b = Bytes(EncodeBook(second.data(), second.size(), error));
    Book books[2];
    ASSERT_TRUE(books[0].LoadBytes(a.data(), a.size(), error));
    ASSERT_TRUE(books[1].LoadBytes(b.data(), b.size(), error));
    const std::vector<BookEntry> merged = MergeBooks({&books[0], &books[1]});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].move, first[0].move);
    EXPECT_EQ(merged[1].key, start.key ^ 1);
}

TEST(BookBuilder, NoMoveTheSearchFindsLostIsKept) {
    // White's one man must step in front of Black's kings and is taken: lost whatever it does.
    // Black's position beside it wins with either king's capture.
    const Position lost = FromFen("W:W29:BK21,K22");
    Search search;
    const Limits limits{.depth = 4};
    // Checks the premise before the builder is tried: if the search did not see the loss at this
    // depth, an empty result for the position would prove nothing.
    ASSERT_LT(search.Run(lost, limits, nullptr, nullptr, nullptr).score, -9500);
    const Position won = lost.After(MoveOf(lost, "29-25"));

    // Openings without moves, so each contributes just the position it starts from.
    std::vector<BookOpening> openings = {{lost, {}}, {won, {}}};
    BookBuildOptions options;
    options.plies = 1;
    options.depth = 4;
    // A wide margin, so that neither winning capture is left out for scoring a little below the
    // other.
    options.margin = 1000;
    options.hashMb = 1;
    std::vector<BookEntry> entries;
    BookBuildFigures figures;
    std::string error;
    ASSERT_TRUE(BuildBook(openings, options, nullptr, nullptr, nullptr, entries, figures, error))
        << error;
    // The lost position is counted among those worked on even though it yields no entry.
    EXPECT_EQ(figures.positions, 2);
    ASSERT_EQ(entries.size(), 2u) << "both captures of the won position, none of the lost one";
    for (const BookEntry& e : entries) EXPECT_EQ(e.key, won.key);
}

TEST(BookBuilder, RefusesWhatItCannotBuild) {
    const std::vector<BookOpening> openings = TwoOpenings();
    std::vector<BookOpening> illegal = openings;
    // Repeats 22-18 as a third move. It is Black's turn by then and square 22 is empty, so the
    // move cannot be legal. The message counts from 1: index 1 is opening 2, and the added move is
    // move 3.
    illegal[1].moves.push_back(illegal[1].moves[1]);
    BookBuildOptions good;
    good.depth = 1;
    good.hashMb = 1;
    // Each row breaks one rule and leaves the other options usable. Exactly one of depth and time
    // must be given, and shards count from 0, so shard 2 of 2 is the first one out of range.
    const struct {
        const char* name;
        BookBuildOptions options;
        const std::vector<BookOpening>* openings;
        const char* message;
    } cases[] = {
        {"no depth nor time", {.plies = 1, .hashMb = 1}, &openings, "depth or a time"},
        {"depth and time",
         {.plies = 1, .depth = 2, .moveTimeMs = 5, .hashMb = 1},
         &openings,
         "depth or a time"},
        {"no plies", {.plies = 0, .depth = 2, .hashMb = 1}, &openings, "plies"},
        {"no threads", {.plies = 1, .depth = 2, .threads = 0, .hashMb = 1}, &openings, "threads"},
        {"shard beyond",
         {.plies = 1, .depth = 2, .shard = 2, .shards = 2, .hashMb = 1},
         &openings,
         "shard"},
        {"illegal move", good, &illegal, "opening 2: move 3 is not legal"},
    };
    for (const auto& c : cases) {
        std::vector<BookEntry> entries;
        BookBuildFigures figures;
        std::string error;
        EXPECT_FALSE(
            BuildBook(*c.openings, c.options, nullptr, nullptr, nullptr, entries, figures, error))
            << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    // The flag is set before the build begins and everything else is valid, so the stop alone can
    // make it fail. A stopped build returns false with this exact text, not a partial book
    // reported as success.
    std::atomic<bool> stop{true};
    std::vector<BookEntry> entries;
    BookBuildFigures figures;
    std::string error;
    EXPECT_FALSE(BuildBook(openings, good, &stop, nullptr, nullptr, entries, figures, error));
    EXPECT_EQ(error, "stopped");
}

TEST(BookPlace, TheUsersDataFolderComesLastAndIsFound) {
    const std::string data = testing::TempDir() + "book_place_data";
    std::string command = "mkdir -p " + data + "/quorl";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Points the user's data folder at a directory of the test's own, so that files already in the
    // real one cannot affect the result. It must be set before the places are asked for.
    ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
    EXPECT_EQ(BookPlaces(), DataPlaces(kBookFileName));
    // The book and the network are looked for alike.
    const struct {
        const char* name;
        std::string (*find)();
    } files[] = {{kBookFileName, FindBook}, {kNetFileName, FindNet}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<std::string> places = DataPlaces(file.name);
        ASSERT_EQ(places.size(), 3u);
        EXPECT_NE(places[1].find(std::string("/../share/quorl/") + file.name), std::string::npos)
            << places[1];
        EXPECT_EQ(places[2], data + "/quorl/" + file.name);
        // The folder exists but holds no such file yet, so the finder must answer with an empty
        // string and not with a place where the file could be.
        EXPECT_EQ(file.find(), "") << "none beside the test";
        // The stream closes at the end of the statement, so the file exists for the next call. Its
        // content is no book or network: the finders go by the file being there and do not read it
        // as one.
        std::ofstream(places[2]) << "any file";
        EXPECT_EQ(file.find(), places[2]);
    }
    command = "rm -r " + data;
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    unsetenv("XDG_DATA_HOME");
}

// The book the package ships: it loads, answers the start and every position three plies on,
// and holds no move its position does not have.
TEST(ShippedBook, AnswersEveryOpeningWithLegalMovesOnly) {
    Book book;
    std::string error;
    ASSERT_TRUE(book.Load(QUORL_SHIPPED_BOOK, error)) << error;
    std::map<uint64_t, int> perKey;
    // Counts the entries as stored, legal or not, while Moves returns legal ones only. Equal
    // numbers below therefore mean that no entry of that position is foreign.
    for (int i = 0; i < book.Size(); i++) perKey[book.Entry(i).key]++;

    std::set<uint64_t> openings;
    // Grows the tree one ply at a time, replacing the level by all its successors. Positions
    // reached by several move orders appear several times in it; the set of keys counts each once.
    std::vector<Position> level = {Position::Start()};
    for (int ply = 0; ply < 3; ply++) {
        std::vector<Position> next;
        for (const Position& p : level) {
            MoveList list;
            GenerateMoves(p, list);
            for (const Move& m : list) next.push_back(p.After(m));
        }
        level.swap(next);
    }
    for (const Position& p : level) openings.insert(p.key);
    EXPECT_GT(openings.size(), 100u);
    BookMove moves[kMaxMoves];
    for (const Position& p : level) {
        const int n = book.Moves(p, moves, kMaxMoves);
        // A key missing from the book reads as 0 here, which agrees with Moves finding nothing, so
        // unanswered positions pass this check and are counted separately below.
        EXPECT_EQ(n, perKey[p.key]) << "a position with a foreign move";
    }
    EXPECT_GT(book.Moves(Position::Start(), moves, kMaxMoves), 0);
    int answered = 0;
    for (const Position& p : level) answered += book.Moves(p, moves, kMaxMoves) > 0 ? 1 : 0;
    // An opening whose every move the search finds lost has none.
    EXPECT_GE(answered, int(level.size()) * 9 / 10);
}

}  // namespace
}  // namespace strong
