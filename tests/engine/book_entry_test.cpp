// The opening book behind the one entry point: a request for a game's move from a position in
// the book gets one of its moves, nothing searched, the same ones again from the same seed;
// any other request is searched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movetext.h"
#include "engine/search.h"
#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/book.h"
#include "tests/strong/search_support.h"

namespace {

// Loads a two-move book for the starting position before each test. Only that position's key is
// written to the file, so a request from any other position finds nothing in the book. The tests
// change the shared request in place, and the fixture builds a new one for each test.
class BookEntry : public testing::Test {
  protected:
    void SetUp() override {
        const strong::Position start = strong::Position::Start();
        const std::vector<strong::BookEntry> entries = {{start.key, MoveOf(start, "9-13"), 100},
                                                        {start.key, MoveOf(start, "10-14"), 100}};
        std::string error;
        ASSERT_TRUE(strong::WriteBook(path, entries.data(), entries.size(), error)) << error;
        ASSERT_TRUE(LoadBook(path, error)) << error;
        StartPosition(request.position);
        request.engine = TEngineKind::Strong;
        request.limits.moveTimeMs = 50;
        request.book = true;
    }
    void TearDown() override {
        // The loaded book is program-wide and would otherwise stay open for the next test, so it
        // is closed before its file is removed.
        CloseBook();
        std::remove(path.c_str());
    }

    // Setting the seed first restarts the draw, so two calls with equal arguments must return
    // equal lists.
    std::vector<std::string> Draws(uint64_t seed, int count) {
        SetBookSeed(seed);
        std::vector<std::string> moves;
        for (int i = 0; i < count; i++) {
            TSearchResult result;
            EXPECT_TRUE(RunSearch(request, result));
            moves.push_back(FullMoveText(result.move));
        }
        return moves;
    }

    // The process id keeps test processes that run at the same time from writing each other's
    // file.
    const std::string path =
        testing::TempDir() + "book_entry_" + std::to_string(getpid()) + ".book";
    TSearchRequest request;
};

TEST_F(BookEntry, AGamesMoveComesFromTheBookNothingSearched) {
    EXPECT_EQ(BookEntries(), 2);
    TSearchResult result;
    ASSERT_TRUE(RunSearch(request, result));
    EXPECT_TRUE(result.hasMove);
    EXPECT_TRUE(result.fromBook);
    EXPECT_EQ(result.nodes, 0);
    EXPECT_EQ(result.depth, 0);
    ASSERT_EQ(result.lineLength, 1);
    const std::string move = FullMoveText(result.move);
    // No seed is set here, so either move is right.
    EXPECT_TRUE(move == "9-13" || move == "10-14") << move;
    EXPECT_EQ(FullMoveText(result.line[0]), move);
    EXPECT_EQ(std::string(result.report), move + "  book");
}

TEST_F(BookEntry, TheSameSeedDrawsTheSameMovesAndBothAreDrawn) {
    const std::vector<std::string> first = Draws(7, 40);
    EXPECT_EQ(Draws(7, 40), first);
    // Comparing sets checks two things at once: both moves turn up within the 40 draws, and no
    // other move does.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()),
              (std::set<std::string>{"9-13", "10-14"}));
}

TEST_F(BookEntry, OtherRequestsAreSearched) {
    const struct {
        const char* name;
        bool book;
        TEngineKind engine;
    } cases[] = {
        {"not a game's move", false, TEngineKind::Strong},
        {"the classic engine", true, TEngineKind::Classic},
    };
    for (const auto& c : cases) {
        request.book = c.book;
        request.engine = c.engine;
        // The limits set here stay in the request, so the searches after the loop also run with
        // depth 4.
        request.limits.levelTime = 0;
        request.limits.depth = 4;
        TSearchResult result;
        ASSERT_TRUE(RunSearch(request, result)) << c.name;
        EXPECT_FALSE(result.fromBook) << c.name;
        EXPECT_GT(result.depth, 0) << c.name;
    }
    // Without a book, and for a position the book does not hold.
    request.engine = TEngineKind::Strong;
    request.book = true;
    std::string error;
    // The book is still loaded here, but it has no entry for this position.
    ASSERT_TRUE(ParseFen("W:W21-32:B1-12", request.position, error)) << error;
    TSearchResult result;
    ASSERT_TRUE(RunSearch(request, result));
    EXPECT_FALSE(result.fromBook);
    StartPosition(request.position);
    // The position is back in the book's reach, so only the closed book can explain the search
    // that follows.
    CloseBook();
    EXPECT_EQ(BookEntries(), 0);
    ASSERT_TRUE(RunSearch(request, result));
    EXPECT_FALSE(result.fromBook);
}

}  // namespace
