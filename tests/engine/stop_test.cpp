// A stop requested from another thread, as the window's Force Move does it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/engine/engine_support.h"

namespace {

TEST(Stop, ForceMoveFromAnotherThreadEndsTheSearchPromptly) {
    std::atomic<bool> stop{false}, ready{false};
    TSearcher.Host = TEngineHost{};
    TSearcher.Host.StopRequest = &stop;
    TSearcher.Host.MoveReady = &ready;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;  // Infinite: only the stop ends it
    HashTable->Flush();

    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    stop = true;  // a stale request is cleared when the search begins
    int move[MOVE_BUFFER_LENGTH] = {0};
    auto search = std::async(std::launch::async,
                             [&] { TSearcher.GetComputerMoveHash(board.data(), BLACK, move); });

    // Force Move is honoured once a move is ready.
    while (!ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(search.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    stop = true;
    // Generous: it normally returns within milliseconds, also under a sanitizer.
    ASSERT_EQ(search.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    search.get();

    EXPECT_TRUE(stop.load());
    TMoveList list;
    TMoveGenerator.MakeMoveList(board.data(), BLACK, &list);
    bool legal = false;
    for (int i = 0; i < list.NumMoves; i++) legal |= MoveVector(list.Moves[i]) == MoveVector(move);
    EXPECT_TRUE(legal);
    EXPECT_EQ(MoveText(move), std::string(TSearcher.moveInfoStr).substr(0, MoveText(move).size()));
    EXPECT_EQ(DefaultStopRequest.load(), false);  // the engine's own flags were not used
    TSearcher.Host = TEngineHost{};
}

}  // namespace
