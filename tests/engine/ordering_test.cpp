#include <gtest/gtest.h>

#include "tests/engine/engine_support.h"

namespace {

class Ordering : public EngineTest {
  protected:
    // Generates the moves and prepares scores and index as the hash search does.
    void Prepare(TestBoard& board, TPlayer side) {
        TMoveGenerator.MakeMoveList(board.data(), side, &list);
        for (int i = 0; i < list.NumMoves; i++) {
            scores[i] = 0;
            index[i] = i;
            generated.push_back(MoveVector(list.Moves[i]));
        }
    }
    std::vector<std::vector<int>> Order() {
        std::vector<std::vector<int>> v;
        for (int i = 0; i < list.NumMoves; i++) v.push_back(MoveVector(list.Moves[i]));
        return v;
    }
    void ExpectIndexFollowsMoves() {
        for (int i = 0; i < list.NumMoves; i++)
            EXPECT_EQ(MoveVector(list.Moves[i]), generated[index[i]]) << i;
    }

    TMoveList list;
    int scores[MOVES_PER_LIST];
    int index[MOVES_PER_LIST];
    std::vector<std::vector<int>> generated;
};

TEST_F(Ordering, SingleMoveScores) {
    struct Case {
        const char* what;
        TestBoard board;
        TPlayer side;
        int score;
    } cases[] = {
        // -weight(33) + capture gain (100 - 100) + the crowning row's 15.
        {"man's capture onto its crowning row",
         {{33, WMAN}, {38, BMAN}, {39, BMAN}},
         WHITE,
         -1 + 0 + 15},
        // A king then a man: -100 + 130 + 100, weights 0 on 19 and 37.
        {"man takes a king and a man", {{19, WMAN}, {24, BKING}, {33, BMAN}}, WHITE, 130},
        // -weight(20) - 100 + 130 for the king + the crowning row's 15.
        {"black man's capture to its crowning row",
         {{20, BMAN}, {15, WKING}},
         BLACK,
         -1 - 100 + 130 + 15},
        // 26 with 12 and 13 empty, weights -1 on 22 and 0 on 17.
        {"black man free path to 17", {{22, BMAN}, {44, WMAN}}, BLACK, 26 + 0 - (-1)},
    };
    for (Case& c : cases) {
        generated.clear();
        Prepare(c.board, c.side);
        ASSERT_EQ(list.NumMoves, 1) << c.what;
        const std::vector<int> only = MoveVector(list.Moves[0]);
        TSearcher.SortMoves(list, scores, index, 3, c.board.data());
        EXPECT_EQ(scores[0], c.score) << c.what;
        EXPECT_EQ(MoveVector(list.Moves[0]), only);
        EXPECT_EQ(index[0], 0);
    }
}

TEST_F(Ordering, FreePathBonuses) {
    struct Case {
        const char* what;
        TestBoard board;
        TPlayer side;
        int from, to;
        int score;
    } cases[] = {
        {"white man 33 to 37, 41 and 42 empty", {{33, WMAN}}, WHITE, 33, 37, 26 + 0 - 1},
        {"blocked by a piece on 42", {{33, WMAN}, {42, BMAN}}, WHITE, 33, 37, 0 - 1},
        {"to 32 with 37, 41, 42 empty", {{28, WMAN}}, WHITE, 28, 32, 23 - 1 - 0},
        {"to 33 needs 41 or 43 empty", {{28, WMAN}, {41, BMAN}}, WHITE, 28, 33, 23 + 1 - 0},
        {"to 33, both 41 and 43 taken", {{28, WMAN}, {41, BMAN}, {43, BMAN}}, WHITE, 28, 33, 1 - 0},
        {"to 40 with 44 empty", {{35, WMAN}}, WHITE, 35, 40, 26 - 1 - 0},
        {"to 40 beside a black king on 39",
         {{35, WMAN}, {39, BKING}, {43, BMAN}},
         WHITE,
         35,
         40,
         -1 - 0},
        {"black man to 14", {{19, BMAN}}, BLACK, 19, 14, 26 - 1 - 0},
        {"black man to 14 beside a white king on 15",
         {{19, BMAN}, {15, WKING}, {11, WMAN}},
         BLACK,
         19,
         14,
         -1 - 0},
        {"black man to 21, 11 or 13 empty", {{25, BMAN}, {11, WMAN}}, BLACK, 25, 21, 23 + 1 - 1},
        {"a king gets no bonus", {{33, WKING}}, WHITE, 33, 37, 0 - 5},
    };
    for (Case& c : cases) {
        generated.clear();
        Prepare(c.board, c.side);
        bool listed = false;
        for (int i = 0; i < list.NumMoves; i++)
            listed |= list.Moves[i][0] == c.from && list.Moves[i][1] == c.to;
        EXPECT_TRUE(listed) << c.what;
        // The move scored alone (after a sort the scores no longer line up with the moves).
        TMoveList single;
        single.NumMoves = 1;
        single.IsCapture = false;
        int move[] = {c.from, c.to, 0};
        int* keep = single.Moves[0];
        single.Moves[0] = move;
        int s = 0, x = 0;
        TSearcher.SortMoves(single, &s, &x, 3, c.board.data());
        single.Moves[0] = keep;
        EXPECT_EQ(s, c.score) << c.what;
    }
}

// Every row of the free-path table: the bonus with its squares empty, and none as soon as
// one of them is taken (of an either-or pair, only when both are).
TEST_F(Ordering, FreePathTable) {
    struct Row {
        int mover, from, to, bonus;
        std::vector<int> empty;
        std::vector<int> either;  // one of these two empty is enough
        int noKing;               // must not hold the other side's king (0: no such square)
    } rows[] = {
        {WMAN, 28, 32, 23, {37, 41, 42}, {}, 0},
        {WMAN, 29, 33, 23, {37, 38, 42}, {41, 43}, 0},
        {WMAN, 30, 34, 23, {38, 39, 43}, {42, 44}, 0},
        {WMAN, 31, 35, 23, {39, 40, 44}, {}, 0},
        {WMAN, 33, 37, 26, {41, 42}, {}, 0},
        {WMAN, 34, 38, 26, {42, 43}, {}, 0},
        {WMAN, 35, 39, 26, {43, 44}, {}, 0},
        {WMAN, 35, 40, 26, {44}, {}, 39},
        {BMAN, 26, 22, 23, {17, 12, 13}, {}, 0},
        {BMAN, 25, 21, 23, {12, 16, 17}, {11, 13}, 0},
        {BMAN, 24, 20, 23, {11, 15, 16}, {10, 12}, 0},
        {BMAN, 23, 19, 23, {10, 14, 15}, {}, 0},
        {BMAN, 21, 17, 26, {12, 13}, {}, 0},
        {BMAN, 20, 16, 26, {11, 12}, {}, 0},
        {BMAN, 19, 15, 26, {10, 11}, {}, 0},
        {BMAN, 19, 14, 26, {10}, {}, 15},
    };
    auto bonus = [](const Row& r, std::initializer_list<std::pair<int, int>> others) {
        TestBoard board(others);
        board[r.from] = r.mover;
        TMoveList single;
        single.NumMoves = 1;
        single.IsCapture = false;
        int move[] = {r.from, r.to, 0};
        int* keep = single.Moves[0];
        single.Moves[0] = move;
        int s = 0, x = 0;
        TSearcher.SortMoves(single, &s, &x, 3, board.data());
        single.Moves[0] = keep;
        const auto& w = PositionalWeigth.weight[r.mover];
        return s - w[r.to] + w[r.from];
    };
    for (const Row& r : rows) {
        const int enemy = r.mover == WMAN ? BMAN : WMAN;
        const int enemyKing = r.mover == WMAN ? BKING : WKING;
        const std::string what = std::to_string(r.from) + "-" + std::to_string(r.to);
        EXPECT_EQ(bonus(r, {}), r.bonus) << what;
        for (int sq : r.empty) EXPECT_EQ(bonus(r, {{sq, enemy}}), 0) << what << " taken " << sq;
        if (!r.either.empty()) {
            EXPECT_EQ(bonus(r, {{r.either[0], enemy}}), r.bonus) << what;
            EXPECT_EQ(bonus(r, {{r.either[1], enemy}}), r.bonus) << what;
            EXPECT_EQ(bonus(r, {{r.either[0], enemy}, {r.either[1], enemy}}), 0) << what;
        }
        if (r.noKing) {
            EXPECT_EQ(bonus(r, {{r.noKing, enemy}}), r.bonus) << what;
            EXPECT_EQ(bonus(r, {{r.noKing, enemyKing}}), 0) << what;
        }
        // The same step by a king earns nothing.
        Row king = r;
        king.mover = r.mover == WMAN ? WKING : BKING;
        EXPECT_EQ(bonus(king, {}), 0) << what;
    }
}

TEST_F(Ordering, HashMoveFirstThenKiller) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    Prepare(board, BLACK);
    ASSERT_EQ(list.NumMoves, 7);
    scores[5] = 5000;
    TKillers.UpdateKiller(list.Moves[2], 4, 0);
    TSearcher.SortMoves(list, scores, index, 4, board.data());
    EXPECT_EQ(index[0], 5);
    EXPECT_EQ(index[1], 2);
    ExpectIndexFollowsMoves();
    // The killer of another ply does not count.
    generated.clear();
    Prepare(board, BLACK);
    scores[5] = 5000;
    TSearcher.SortMoves(list, scores, index, 3, board.data());
    EXPECT_EQ(index[0], 5);
    EXPECT_NE(index[1], 2);
}

TEST_F(Ordering, SelectionSortTakesTheFirstOfEqualMaxima) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    Prepare(board, WHITE);
    const auto before = Order();
    for (int i = 0; i < list.NumMoves; i++) scores[i] = 7;
    TSearcher.SortMoves0(list, scores, index);
    EXPECT_EQ(Order(), before);
    for (int i = 0; i < list.NumMoves; i++) EXPECT_EQ(index[i], i);

    // 1 3 3 0 2 5 5: the first 5, then the second; the exchanges are not stable, so the
    // two 3s come out the other way round.
    const int values[] = {1, 3, 3, 0, 2, 5, 5};
    for (int i = 0; i < 7; i++) scores[i] = values[i];
    TSearcher.SortMoves0(list, scores, index);
    const int order[] = {5, 6, 2, 1, 4, 0, 3};
    for (int i = 0; i < 7; i++) EXPECT_EQ(index[i], order[i]) << i;
    ExpectIndexFollowsMoves();
}

TEST_F(Ordering, SortCarriesOnlyTheDisplacedScore) {
    // The root sorts its kept scores in place: the score of a placed maximum is overwritten
    // with the one it displaced, and the placed position keeps its old score.
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    Prepare(board, BLACK);
    const int values[] = {10, 40, 20, 30, 0, 0, 0};
    for (int i = 0; i < 7; i++) scores[i] = values[i];
    TSearcher.SortMoves0(list, scores, index);
    // i=0: max 40 at 1 -> scores[1]=10; i=1: max 30 at 3 -> scores[3]=10;
    // i=2: max 20 at 2, no move; i=3: max 10 at 3, no move; then zeros stay.
    const int after[] = {10, 10, 20, 10, 0, 0, 0};
    for (int i = 0; i < 7; i++) EXPECT_EQ(scores[i], after[i]) << i;
    const int order[] = {1, 3, 2, 0, 4, 5, 6};
    for (int i = 0; i < 7; i++) EXPECT_EQ(index[i], order[i]) << i;
}

TEST_F(Ordering, SingleMoveListIsLeftAlone) {
    TestBoard board{{33, WMAN}, {38, BMAN}, {39, BMAN}};
    Prepare(board, WHITE);
    int* only = list.Moves[0];
    scores[0] = -777;
    TSearcher.SortMoves0(list, scores, index);
    EXPECT_EQ(list.Moves[0], only);
    EXPECT_EQ(scores[0], -777);
    EXPECT_EQ(index[0], 0);
}

TEST_F(Ordering, TableScoresOfTheChildren) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    Prepare(board, BLACK);
    int k1, k2;
    HashTable->GenerateKey(board.data(), BLACK, k1, k2);
    for (int i = 0; i < 7; i++) scores[i] = 10 * i;

    // Nothing stored: every score loses 1000, the order stays.
    EXPECT_FALSE(TSearcher.SortMoves1(list, scores, index, board.data(), k1, k2));
    for (int i = 0; i < 7; i++) EXPECT_EQ(scores[i], 10 * i - 1000);
    for (int i = 0; i < 7; i++) EXPECT_EQ(index[i], i);
    EXPECT_EQ(Order(), generated);

    // Two children stored: their stored score (as stored) plus 10; found entries turn fresh.
    for (int i : {1, 4}) {
        int c1 = k1, c2 = k2;
        HashTable->UpdateKey(board.data(), list.Moves[i], c1, c2);
        THashEntry e{0, c2, short(i == 1 ? -300 : 450), 0, 30, 1};
        HashTable->Add(e, c1);
    }
    HashTable->ReduceDepth();
    for (int i = 0; i < 7; i++) scores[i] = 0;
    EXPECT_FALSE(TSearcher.SortMoves1(list, scores, index, board.data(), k1, k2));
    const int expected[] = {-1000, -290, -1000, -1000, 460, -1000, -1000};
    for (int i = 0; i < 7; i++) EXPECT_EQ(scores[i], expected[i]) << i;
    int c1 = k1, c2 = k2;
    HashTable->UpdateKey(board.data(), list.Moves[4], c1, c2);
    EXPECT_EQ(int(HashTable->ReadSlot(c1 % HashTable->bucketCount, 0).fresh), 1);
}

TEST_F(Ordering, Killers) {
    int a[] = {33, 28, 0}, b[] = {33, 28, 24, 0}, c[] = {33, 29, 0}, empty[] = {0};
    EXPECT_TRUE(TKillers.IsEquivalentMove(a, a));
    EXPECT_FALSE(TKillers.IsEquivalentMove(a, b));
    EXPECT_FALSE(TKillers.IsEquivalentMove(b, a));
    EXPECT_FALSE(TKillers.IsEquivalentMove(a, c));
    EXPECT_FALSE(TKillers.IsEquivalentMove(a, empty));
    EXPECT_TRUE(TKillers.IsEquivalentMove(empty, empty));

    EXPECT_EQ(TKillers.KillerIncrement(a, 7), 0);
    TKillers.UpdateKiller(a, 7, 123);
    EXPECT_EQ(TKillers.KillerIncrement(a, 7), 2000);
    EXPECT_EQ(TKillers.KillerIncrement(a, 6), 0);
    EXPECT_EQ(TKillers.KillerIncrement(b, 7), 0);

    // The same move again leaves the buffer alone, past its terminator too.
    TKillers.killer[7][5] = 4242;
    TKillers.UpdateKiller(a, 7, 0);
    EXPECT_EQ(TKillers.killer[7][5], 4242);

    // A longer move replaces it, up to 31 squares.
    int longest[32];
    for (int i = 0; i < 31; i++) longest[i] = 10 + i;
    longest[31] = 0;
    TKillers.UpdateKiller(longest, 7, 0);
    EXPECT_EQ(TKillers.KillerIncrement(longest, 7), 2000);
    EXPECT_EQ(TKillers.killer[7][31], 0);
    TKillers.UpdateKiller(c, 7, 0);
    EXPECT_EQ(MoveVector(TKillers.killer[7]), (std::vector<int>{33, 29}));

    for (int ply : {0, 49}) TKillers.UpdateKiller(b, ply, 0);
    TKillers.ClearKillers();
    for (int ply = 0; ply < MAX_PLY; ply++) EXPECT_EQ(TKillers.killer[ply][0], 0);
}

}  // namespace
