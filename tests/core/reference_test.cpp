// The generator takes shortcuts (whole-side bit masks, plain steps listed directly); this
// compares it with the plain recursive rule, square by square, on many random positions.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/movegen.h"
#include "tests/support/boards.h"

namespace {

struct Reference {
    int* B;
    TPlayer player;
    // The path so far. Each call of Aux pops what it pushed, so it is empty again for the next
    // piece.
    std::vector<int> current;
    std::vector<std::vector<int>> moves;
    bool capture = false;

    // Tries each direction from square and, after a jump, calls itself from the landing square,
    // restoring the board on the way back.
    void Aux(int square, int depth) {
        // Laid out so that a start index picks the side: an even code starts at 0, where a man
        // tries 4 and 5; an odd code starts at 2 and tries -5 and -4. Codes up to 1 are kings and
        // try four entries from the same start.
        static const int dirs[6] = {4, 5, -5, -4, 4, 5};
        const int c = B[square];
        current.push_back(square);
        bool end = true;
        for (int k = (c % 2) * 2; k < (c % 2) * 2 + (c <= 1 ? 4 : 2); k++) {
            const int d = dirs[k], t = square + d;
            if (B[t] == EMPTY) {
                if (!capture && current.size() == 1) moves.push_back({square, t});
            } else if (IsPiece(B[t]) && !BelongsTo(B[t], player) && B[t + d] == EMPTY) {
                // Captures are compulsory, so the first one found drops the plain steps listed
                // before it, other pieces' included.
                if (!capture) capture = true, moves.clear();
                current.push_back(t);
                const int captured = B[t];
                // The jumped piece leaves the board before the recursion, so it cannot be taken
                // twice, and the emptied start square can be landed on again.
                B[t + d] = B[square];
                B[square] = B[t] = EMPTY;
                Aux(t + d, depth + 1);
                B[square] = B[t + d];
                B[t] = captured;
                B[t + d] = EMPTY;
                current.pop_back();
                end = false;
            }
        }
        // Lists a capture only where it cannot go on; plain steps were added in the loop.
        if (depth > 0 && end) moves.push_back(current);
        current.pop_back();
    }

    std::vector<std::vector<int>> Generate(int* board, TPlayer side) {
        B = board;
        player = side;
        for (int s = 10; s <= 44; s++)
            if (IsPiece(B[s]) && BelongsTo(B[s], side)) Aux(s, 0);
        return moves;
    }
};

TEST(MoveGenerator, AgreesWithThePlainRuleOnRandomPositions) {
    std::mt19937 random(20261222);
    const int squares[] = {10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26,
                           28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44};
    TMoveList list;
    for (int round = 0; round < 20000; round++) {
        TestBoard b;
        const int density = 20 + int(random() % 60);
        const int kings = int(random() % 100);
        for (int s : squares) {
            if (int(random() % 100) >= density) continue;
            const bool king = int(random() % 100) < kings;
            const bool white = random() % 2;
            // Men never stand on their own crowning row.
            if (!king && ((white && s > 40) || (!white && s < 14))) continue;
            b[s] = (king ? WKING : WMAN) + (white ? 0 : 1);
        }
        for (TPlayer side : {WHITE, BLACK}) {
            const auto before = b.snapshot();
            // Generate does not reset moves or capture, so each side needs a new object.
            Reference reference;
            auto expected = reference.Generate(b.data(), side);
            // The list is cut at MOVES_PER_LIST and compared in order, so the first moves are the
            // ones to keep.
            if (int(expected.size()) > MOVES_PER_LIST) expected.resize(MOVES_PER_LIST);
            TMoveGenerator.MakeMoveList(b.data(), side, &list);
            ASSERT_EQ(list.IsCapture, reference.capture) << round;
            ASSERT_EQ(list.NumMoves, int(expected.size())) << round;
            for (int i = 0; i < list.NumMoves; i++)
                ASSERT_EQ(MoveVector(list.Moves[i]), expected[i]) << round << " move " << i;
            ASSERT_EQ(b.snapshot(), before);
            ASSERT_EQ(TMoveGenerator.NoMovesLeft(b.data(), side), expected.empty());
#ifdef CORE_HAS_TESTPOS
            ASSERT_EQ(TMoveGenerator.TestPos(b.data(), side),
                      expected.empty() ? 0 : (reference.capture ? 1 : 2));
#endif
        }
    }
}

}  // namespace
