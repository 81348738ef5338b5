// Built with each program's capacities and with tiny ones: whatever a list holds, the moves
// that fit keep their order and content and nothing is written past the storage.

#include <gtest/gtest.h>

#include <vector>

#include "core/movegen.h"
#include "tests/support/boards.h"

namespace {

// Every plain step of a side's kings, in generation order.
std::vector<std::vector<int>> KingSteps(TestBoard& b) {
    std::vector<std::vector<int>> steps;
    for (int s = 10; s <= 44; s++)
        if (b[s] == WKING)
            for (int d : {4, 5, -5, -4})
                if (b[s + d] == EMPTY) steps.push_back({s, s + d});
    return steps;
}

TEST(Capacity, ManyFreeKingsFillTheListInOrder) {
    TestBoard b;
    for (int s : {14, 15, 16, 17, 24, 25, 26, 28, 34, 35, 38, 44}) b[s] = WKING;
    auto expected = KingSteps(b);
    ASSERT_EQ(expected.size(), 40u);
    if (int(expected.size()) > MOVES_PER_LIST) expected.resize(MOVES_PER_LIST);
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    ASSERT_EQ(list.NumMoves, int(expected.size()));
    for (int i = 0; i < list.NumMoves; i++) EXPECT_EQ(MoveVector(list.Moves[i]), expected[i]) << i;
}

TEST(Capacity, MovesLongerThanABufferAreLeftOut) {
    // The man on 16 has a single jump and a triple one (seven entries).
    TestBoard b{{16, WMAN}, {29, WKING}, {20, BMAN}, {21, BMAN},
                {22, BMAN}, {30, BMAN},  {38, BMAN}};
    const std::vector<std::vector<int>> all = {{16, 20, 24}, {16, 21, 26, 30, 34, 38, 42}};
    std::vector<std::vector<int>> expected;
    for (const auto& m : all)
        if (int(m.size()) + 1 <= MOVE_BUFFER_LENGTH) expected.push_back(m);
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    ASSERT_TRUE(list.IsCapture);
    ASSERT_EQ(list.NumMoves, int(expected.size()));
    for (int i = 0; i < list.NumMoves; i++) EXPECT_EQ(MoveVector(list.Moves[i]), expected[i]);
}

}  // namespace
