// The position in words: the texts a screen reader is given.
#include "gui/board_speech.h"

#include <gtest/gtest.h>

#include "core/notation.h"
#include "record/game.h"
#include "tests/support/boards.h"

namespace {

// Checks the spoken texts for squares, piece lists, moves and the turn on small boards built by
// hand. Squares are written by their public numbers and changed by Sq to the internal ones that
// boards and moves hold.
int Sq(int publicNumber) {
    return InternalSquare(publicNumber);
}

TEST(BoardSpeech, SquaresArNamedByNumberPieceAndLift) {
    TestBoard b{{Sq(11), BMAN}, {Sq(12), BKING}, {Sq(27), WKING}, {Sq(21), WMAN}};
    EXPECT_EQ(SquareName(b.b, Sq(11), false), "11, black man");
    EXPECT_EQ(SquareName(b.b, Sq(12), false), "12, black king");
    EXPECT_EQ(SquareName(b.b, Sq(15), false), "15, empty");
    EXPECT_EQ(SquareName(b.b, Sq(27), true), "27, white king, lifted");
    EXPECT_EQ(SquareName(b.b, Sq(21), false), "21, white man");
    EXPECT_EQ(PiecesText(b.b), "black men: 11; black kings: 12; white men: 21; white kings: 27");
    EXPECT_EQ(PiecesText(TestBoard().b),
              "black men: none; black kings: none; white men: none; white kings: none");
}

TEST(BoardSpeech, MovesAreSaidWithEveryLandingAndWhatTheyTake) {
    int step[] = {Sq(11), Sq(15), 0};
    // A capture lists jumped and landing squares in turn: from 11 over 15 to 18, then over 22 to
    // 25. The spoken move joins the start and the landings, and names the jumped squares after it.
    int jumps[] = {Sq(11), Sq(15), Sq(18), Sq(22), Sq(25), 0};
    EXPECT_EQ(MoveSpoken(step), "11-15");
    EXPECT_EQ(MoveSpoken(jumps), "11x18x25, captures 15, 22");
}

TEST(BoardSpeech, TheTurnTextNamesWhoPlayedTheLastMoveFromTheFirstSideOn) {
    TestBoard b{{Sq(11), BMAN}, {Sq(22), WMAN}};
    Game record;
    // White begins here, so the first recorded move must be told as White's, not as Black's as in
    // a normal game.
    record.InitGame(b.data(), WHITE);
    EXPECT_EQ(TurnText(record, WHITE), "no move yet; white to move");
    int white[] = {Sq(22), Sq(18), 0};
    int black[] = {Sq(11), Sq(15), 0};
    record.AddMove(white);
    EXPECT_EQ(TurnText(record, BLACK), "last move: white 22-18; black to move");
    record.AddMove(black);
    EXPECT_EQ(TurnText(record, WHITE), "last move: black 11-15; white to move");
}

}  // namespace
