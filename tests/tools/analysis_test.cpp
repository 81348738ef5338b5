// How annotate judges a move and what its comment says, from the scores of the move played and
// of the engine's move.
#include "tools/analysis/analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/searchconst.h"

namespace {

int WinIn(int plies) {
    return INFINITE_SCORE + 1 - plies;
}

TEST(AnnotateComment, TheEngineMoveIsNamedOnlyWhenItIsBetterByTheInaccuracy) {
    const TMarkThresholds usual;  // 40, 90, 200
    TMarkThresholds fine;
    fine.inaccuracy = 1;
    fine.mistake = 2;
    fine.blunder = 3;
    const struct {
        int played, best;
        const TMarkThresholds* thresholds;
        const char* comment;
        const char* mark;
        int level;
    } cases[] = {
        // The engine's move scores below the one played, or a hair above: no advice.
        {8, 7, &usual, "{+0.08}", "", -1},
        {7, 8, &usual, "{+0.07}", "", -1},
        {-120, -120, &usual, "{-1.20}", "", -1},
        {0, 39, &usual, "{+0.00}", "", -1},
        // From the inaccuracy on, named beside its score and line, with the mark.
        {0, 40, &usual, "{+0.00, best 28x19 +0.40: 28x19 23x14}", "?!", 0},
        {-50, 40, &usual, "{-0.50, best 28x19 +0.40: 28x19 23x14}", "?", 1},
        {-160, 40, &usual, "{-1.60, best 28x19 +0.40: 28x19 23x14}", "??", 2},
        {-WinIn(4), WinIn(3), &usual, "{lose in 4, best 28x19 win in 3: 28x19 23x14}", "??", 2},
        {950, WinIn(5), &usual, "{+9.50, best 28x19 win in 5: 28x19 23x14}", "?!", 0},
        // A slower win is still a win: both count as 1000.
        {WinIn(9), WinIn(3), &usual, "{win in 9}", "", -1},
        // The thresholds given decide, the inaccuracy first.
        {7, 8, &fine, "{+0.07, best 28x19 +0.08: 28x19 23x14}", "?!", 0},
        {8, 7, &fine, "{+0.08}", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.played) + " played, " + std::to_string(c.best) + " best");
        TMoveAnalysis move;
        move.before = c.best;
        move.after = c.played;
        move.best = {28, 19, 0};
        move.line = {"28x19", "23x14"};
        const int level = JudgeMove(move, *c.thresholds);
        EXPECT_EQ(MoveComment(move), c.comment);
        EXPECT_STREQ(move.mark, c.mark);
        EXPECT_EQ(level, c.level);
    }
}

TEST(AnnotateComment, AnOnlyMoveSaysSo) {
    TMoveAnalysis move;
    move.only = true;
    move.before = move.after = -35;
    EXPECT_EQ(MoveComment(move), "{-0.35, only move}");
}

}  // namespace
