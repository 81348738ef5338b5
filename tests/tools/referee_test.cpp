/*
 * Tests when a game ends and why, how the quiet count moves, how bad move text is answered, and
 * the list of three-ply openings. A game is set up from a FEN string, moves go in as text, and the
 * ending is read back from the referee. The long stretch without progress is not written out: a
 * search over the move generator finds it first, and the referee then replays it. The openings are
 * compared with the generator's own lines in both directions.
 */
#include "tools/match/referee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "tests/support/fen_position.h"
#include "tools/match/openings.h"

namespace {

TReferee From(const char* fen) {
    TReferee referee;
    referee.Start(Fen(fen));
    return referee;
}

// The ending is checked before each move but not after the last, so callers look at that
// themselves. A failed assert leaves only this helper; the calling test goes on.
void PlayAll(TReferee& referee, const std::vector<std::string>& moves) {
    for (const std::string& m : moves) {
        ASSERT_EQ(referee.Ending(), TGameEnd::None) << "before " << m;
        ASSERT_EQ(referee.Play(m), TMoveMatch::Found) << m;
    }
}

// Finds n quiet king moves (no man moved, no capture anywhere on the way) that never come back
// to a position, by a depth-first search from the referee's position.
bool FindQuietWalk(const TPosition& now, int n, std::vector<TPosition>& seen,
                   std::vector<std::string>& walk) {
    if (n == 0) return true;
    TMoveList list, reply;
    // The cast is needed because the generator takes a non-const board.
    TMoveGenerator.MakeMoveList(const_cast<int*>(now.Board), now.Turn, &list);
    if (list.IsCapture) return false;
    for (int i = 0; i < list.NumMoves; i++) {
        const int* m = list.Moves[i];
        if (now.Board[m[0]] > BKING) continue;
        TPosition next = now;
        TMoveGenerator.MakeMove(list.Moves[i], next.Board);
        // MakeMove is given only the board, so the turn has to be switched by hand.
        next.Turn = Other(now.Turn);
        bool known = false;
        for (const TPosition& p : seen) known = known || SamePosition(p, next);
        TMoveGenerator.MakeMoveList(next.Board, next.Turn, &reply);
        // The reply is looked at here because the call with n == 0 returns before generating
        // moves. Without this the walk could end on a pending capture or a side with no move.
        if (known || reply.IsCapture || reply.NumMoves == 0) continue;
        seen.push_back(next);
        walk.push_back(FullMoveText(m));
        if (FindQuietWalk(next, n - 1, seen, walk)) return true;
        // Undoing both entries on a dead end keeps seen and walk in step with the current path.
        seen.pop_back();
        walk.pop_back();
    }
    return false;
}

// Only the current position is put in seen, not the game before it. A further one-ply walk may
// thus return to an earlier position, but after a walk without repeats that is at most its second
// occurrence, not a draw by repetition.
void QuietWalk(TReferee& referee, int n) {
    std::vector<TPosition> seen{referee.Position()};
    std::vector<std::string> walk;
    ASSERT_TRUE(FindQuietWalk(referee.Position(), n, seen, walk));
    for (const std::string& move : walk) {
        ASSERT_EQ(referee.Ending(), TGameEnd::None) << move;
        ASSERT_EQ(referee.Play(move), TMoveMatch::Found) << move;
    }
}

TEST(Referee, SideWithoutAMoveLoses) {
    // White's only man is walled in: no step, and both jumps land on pieces.
    EXPECT_EQ(From("W:W32:B23,24,27,28").Ending(), TGameEnd::NoMove);
    EXPECT_EQ(From("W:W:B1").Ending(), TGameEnd::NoMove);
    TReferee referee = From("B:W32:B19,24,27,28");
    EXPECT_EQ(referee.Ending(), TGameEnd::None);
    // This fills 23, the square where the man on 32 would land after jumping 27.
    ASSERT_EQ(referee.Play("19-23"), TMoveMatch::Found);
    EXPECT_EQ(referee.Ending(), TGameEnd::NoMove);
    EXPECT_EQ(referee.Position().Turn, WHITE);
}

TEST(Referee, ThirdOccurrenceOfAPositionDraws) {
    TReferee referee = From("B:WK29:BK4");
    const std::vector<std::string> shuffle{"4-8", "29-25", "8-4", "25-29"};
    PlayAll(referee, shuffle);  // the start position for the second time
    // The start counts as the first occurrence and ply 4 brings the second. After ply 7 no
    // position has come up more than twice; ply 8 brings the start back for the third time.
    PlayAll(referee, {"4-8", "29-25", "8-4"});
    EXPECT_EQ(referee.Ending(), TGameEnd::None);
    ASSERT_EQ(referee.Play("25-29"), TMoveMatch::Found);
    EXPECT_EQ(referee.Ending(), TGameEnd::Repetition);
}

TEST(Referee, FortyMovesEachWithoutManMoveOrCaptureDraw) {
    TReferee referee = From("B:W32,K14:BK15,1");
    QuietWalk(referee, QUIET_PLIES_TO_DRAW - 1);
    EXPECT_EQ(referee.QuietPlies(), QUIET_PLIES_TO_DRAW - 1);
    EXPECT_EQ(referee.Ending(), TGameEnd::None);
    // The man move below is White's, so the walk must leave White to move.
    ASSERT_EQ(referee.Position().Turn, WHITE);

    // Copies let both continuations start one ply short of the limit.
    TReferee quiet = referee;
    QuietWalk(quiet, 1);
    EXPECT_EQ(quiet.Ending(), TGameEnd::FortyMoves);

    TReferee manMoved = referee;
    ASSERT_EQ(manMoved.Play("32-27"), TMoveMatch::Found);
    EXPECT_EQ(manMoved.QuietPlies(), 0);
    EXPECT_EQ(manMoved.Ending(), TGameEnd::None);
}

TEST(Referee, CaptureRestartsTheQuietCount) {
    // Black's man on 11 blocks the landing square for 18 jumping 15, so White has no capture and
    // can play 29-25. Black's king then takes 18 and 25, so the reset comes from the capture and
    // not from a man move.
    TReferee referee = From("W:WK29,K18:BK11,K15");
    ASSERT_EQ(referee.Play("29-25"), TMoveMatch::Found);
    EXPECT_EQ(referee.QuietPlies(), 1);
    ASSERT_EQ(referee.Play("15x22x29"), TMoveMatch::Found);
    EXPECT_EQ(referee.QuietPlies(), 0);
}

TEST(Referee, BadMoveTextLeavesTheGameAsItWas) {
    TReferee referee = From("B:W21-32:B1-12");
    const struct {
        const char* text;
        TMoveMatch answer;
    } cases[] = {
        {"1-5", TMoveMatch::Illegal},    // onto its own man
        {"22-18", TMoveMatch::Illegal},  // the other side's man
        {"hello", TMoveMatch::Malformed},    {"", TMoveMatch::Malformed},
        {"11-15-19", TMoveMatch::Malformed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(referee.Play(c.text), c.answer) << c.text;
        EXPECT_TRUE(referee.Moves().empty()) << c.text;
        // Both sides pass through FormatFen, so the spelling of the literal does not matter.
        EXPECT_EQ(FormatFen(referee.Position()), FormatFen(Fen("B:W21-32:B1-12"))) << c.text;
    }
}

TEST(Openings, EveryThreePlyStartOnceEachFromTheStartingPosition) {
    const std::vector<TOpening> openings = ThreePlyOpenings();
    std::vector<TPosition> reached;
    for (const TOpening& o : openings) {
        TReferee referee;
        referee.Start(o.start);
        ASSERT_EQ(o.moves.size(), 3u);
        PlayAll(referee, o.moves);
        EXPECT_EQ(referee.Ending(), TGameEnd::None);
        // Compared before it is added, so two openings that transpose into each other fail here.
        for (const TPosition& p : reached)
            EXPECT_FALSE(SamePosition(p, referee.Position())) << o.moves[0] << " " << o.moves[2];
        reached.push_back(referee.Position());
    }
    // Every line of three plies reaches one of them.
    TPosition start;
    StartPosition(start);
    // One list per ply, since the outer loops still read theirs while the inner ones are filled.
    TMoveList lists[3];
    int lines = 0;
    TMoveGenerator.MakeMoveList(start.Board, BLACK, &lists[0]);
    for (int a = 0; a < lists[0].NumMoves; a++) {
        TPosition p1 = start;
        TMoveGenerator.MakeMove(lists[0].Moves[a], p1.Board);
        p1.Turn = WHITE;
        TMoveGenerator.MakeMoveList(p1.Board, WHITE, &lists[1]);
        for (int b = 0; b < lists[1].NumMoves; b++) {
            TPosition p2 = p1;
            TMoveGenerator.MakeMove(lists[1].Moves[b], p2.Board);
            p2.Turn = BLACK;
            TMoveGenerator.MakeMoveList(p2.Board, BLACK, &lists[2]);
            for (int c = 0; c < lists[2].NumMoves; c++, lines++) {
                TPosition p3 = p2;
                TMoveGenerator.MakeMove(lists[2].Moves[c], p3.Board);
                p3.Turn = WHITE;
                bool found = false;
                for (const TPosition& p : reached) found = found || SamePosition(p, p3);
                EXPECT_TRUE(found);
            }
        }
    }
    // Counts move sequences, not positions: the same 302 that the perft test expects at depth 3.
    EXPECT_EQ(lines, 302);
    EXPECT_LT(openings.size(), size_t(lines));  // some lines transpose
}

}  // namespace
