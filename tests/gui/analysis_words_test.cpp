// The analysis pane's words: what each engine's progress reports give it, a score told for the
// user's side, the databases' result, and the lines and speech made of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/notation.h"
#include "egdb/slicefile.h"
#include "gui/analysis.h"
#include "gui/game_status.h"

namespace {

// Checks, with no window involved, how search reports become a TAnalysis and how that becomes
// words. TakeProgressText and TakeProgress fill in score, depths, line and counters, and
// TakeResult puts in what a finished search found. The wording functions then make the pane's
// lines and the speech from it. Scores are hundredths seen from the mover until ScoreText turns
// them to the viewer, and a win in n is held as 10001 - n, a loss in n as n - 10001.
TEST(AnalysisWords, EachEnginesProgressTextGivesItsScoreDepthLineAndCounters) {
    // A text that starts with Best gives only the chosen move as its line, without the (1/7)
    // behind it, while one that starts with Depth gives the whole line. Seconds become
    // milliseconds, in exponent form too: 1.2e+02 sec is 120000.
    const struct {
        const char* text;
        int score;
        int depth, selDepth;
        const char* line;
        long long nodes;
        int timeMs;
    } cases[] = {
        {"Best 11-15(1/7) Score=35  Depth:7/12  9-14(3/7)  0.52 sec  Evals:900  Nodes:12345", 35, 7,
         12, "11-15", 12345, 520},
        {"Best 15x24x31(2/2) Score=win in 9  Depth:11/19  9-13(1/2)  1.2e+02 sec  Evals:1  "
         "Nodes:77",
         10001 - 9, 11, 19, "15x24x31", 77, 120000},
        {"Best 9-13(1/1) Score=lose in 4  Depth:5/5  9-13(1/1)  0 sec  Evals:1  Nodes:3", 4 - 10001,
         5, 5, "9-13", 3, 0},
        {"Depth:12/20  Score=-35  11-15 23-19 8-11  0.52 sec  Nodes:123456", -35, 12, 20,
         "11-15 23-19 8-11", 123456, 520},
        {"Depth:30/41  Score=win in 23  22x15x8 4-11  3.1 sec  Nodes:9", 10001 - 23, 30, 41,
         "22x15x8 4-11", 9, 3100},
    };
    for (const auto& c : cases) {
        TAnalysis a;
        ASSERT_TRUE(TakeProgressText(a, c.text)) << c.text;
        EXPECT_TRUE(a.hasScore);
        EXPECT_EQ(a.score, c.score) << c.text;
        EXPECT_EQ(a.depth, c.depth) << c.text;
        EXPECT_EQ(a.selDepth, c.selDepth) << c.text;
        EXPECT_EQ(a.line, c.line) << c.text;
        EXPECT_EQ(a.nodes, c.nodes) << c.text;
        EXPECT_EQ(a.timeMs, c.timeMs) << c.text;
    }
    // Texts of neither kind leave the analysis as it was.
    for (const char* other : {"", "Played 11-15  Score=35", "Best (1/7) Score=3",
                              "Depth:", "Best 11-15(1/7) Score=x"}) {
        TAnalysis a;
        // The line set beforehand must survive a refused text, so that one which goes wrong late,
        // as at Score=x, does not leave the analysis half overwritten.
        a.line = "9-13";
        EXPECT_FALSE(TakeProgressText(a, other)) << other;
        EXPECT_EQ(a.line, "9-13");
        EXPECT_FALSE(a.hasScore);
    }
}

TEST(AnalysisWords, TheStrongEnginesReportGivesItsFiguresAndWholeLine) {
    // Each move is a list of internal squares closed by 0, while the expected line has the public
    // numbers.
    int line[2][MOVE_BUFFER_LENGTH] = {{InternalSquare(11), InternalSquare(15), 0},
                                       {InternalSquare(23), InternalSquare(19), 0}};
    // For the Strong kind the numeric fields and the move lists count, and the text is passed
    // over.
    const TSearchProgress progress{TEngineKind::Strong, "ignored", 9, 14, -120, 5000, 250, line, 2};
    TAnalysis a;
    TakeProgress(a, progress);
    EXPECT_EQ(a.line, "11-15 23-19");
    EXPECT_EQ(a.score, -120);
    EXPECT_EQ(a.depth, 9);
    EXPECT_EQ(a.selDepth, 14);
    EXPECT_EQ(a.nodes, 5000);
    EXPECT_EQ(a.timeMs, 250);
    // The classic's goes by its text.
    const TSearchProgress classic{TEngineKind::Classic,
                                  "Best 9-13(1/7) Score=5  Depth:3/6  9-14(2/7)  0.1 sec  "
                                  "Evals:1  Nodes:40",
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  nullptr,
                                  0};
    // The same analysis is used again, so the strong engine's line and figures must all give way
    // to those in the text; the zero fields and the null line must not be used.
    TakeProgress(a, classic);
    EXPECT_EQ(a.line, "9-13");
    EXPECT_EQ(a.score, 5);
    EXPECT_EQ(a.depth, 3);
}

TEST(AnalysisWords, AScoreIsToldForTheUsersSide) {
    // With the flag false the viewer is the opponent of the side passed in, with true that side
    // itself.
    EXPECT_EQ(AnalysisViewer(WHITE, false, NormalPlay), BLACK);
    EXPECT_EQ(AnalysisViewer(BLACK, false, NormalPlay), WHITE);
    EXPECT_EQ(AnalysisViewer(WHITE, true, NormalPlay), WHITE);
    EXPECT_EQ(AnalysisViewer(WHITE, false, AutoPlay), BLACK);
    EXPECT_EQ(AnalysisViewer(BLACK, true, TwoPlayer), BLACK);
    // The sign flips when mover and viewer differ: -250 for White is +2.50 for Black. A mate-like
    // score changes its word instead, so 9978 is "win in 23" for the mover and "loss in 23" for
    // the other side.
    const struct {
        int score;
        TPlayer mover, viewer;
        const char* text;
    } cases[] = {
        {35, BLACK, BLACK, "+0.35"},
        {35, WHITE, BLACK, "-0.35"},
        {-250, WHITE, BLACK, "+2.50"},
        {0, BLACK, WHITE, "0.00"},
        {-5, BLACK, BLACK, "-0.05"},
        {10001 - 23, WHITE, WHITE, "win in 23"},
        {10001 - 23, WHITE, BLACK, "loss in 23"},
        {4 - 10001, BLACK, BLACK, "loss in 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreText(c.score, c.mover, c.viewer), c.text) << c.score << " " << c.text;
    // The ply count is told only when it is not 0.
    EXPECT_EQ(DatabaseText(EGDB_WIN, 23, BLACK), "Black wins, 23 plies to conversion");
    EXPECT_EQ(DatabaseText(EGDB_LOSS, 12, WHITE), "White loses, 12 plies to conversion");
    EXPECT_EQ(DatabaseText(EGDB_WIN, 0, WHITE), "White wins");
    EXPECT_EQ(DatabaseText(EGDB_LOSS, 0, BLACK), "Black loses");
    EXPECT_EQ(DatabaseText(EGDB_DRAW, 0, WHITE), "draw");
    EXPECT_EQ(DatabaseText(EGDB_UNKNOWN, 0, WHITE), "");
}

TEST(AnalysisWords, ThePanesLinesAndWhatTheKeySays) {
    TAnalysis a;
    EXPECT_EQ(AnalysisLines(a), std::vector<std::string>{"No search yet"});
    EXPECT_EQ(AnalysisSpeech(a), "no analysis yet");
    a.database = "draw";
    EXPECT_EQ(AnalysisSpeech(a), "no analysis yet; databases: draw");

    a = TAnalysis{};
    a.searching = true;
    a.mover = WHITE;
    a.viewer = BLACK;
    // 600000 nodes in 0.5 sec make the 1200000 nodes/s expected below, and White's -35 is read as
    // +0.35 for Black.
    ASSERT_TRUE(TakeProgressText(a, "Depth:12/20  Score=-35  11-15 23-19  0.5 sec  Nodes:600000"));
    EXPECT_EQ(AnalysisLines(a),
              (std::vector<std::string>{"Thinking: White to move", "Evaluation for Black: +0.35",
                                        "Depth: 12/20", "Best line: 11-15 23-19",
                                        "Speed: 1200000 nodes/s"}));
    EXPECT_EQ(AnalysisSpeech(a), "evaluation for black +0.35; best line 11-15 23-19");
    a.searching = false;
    a.hint = true;
    EXPECT_EQ(AnalysisLines(a).front(), "Hint: White to move");

    // The end of a search: its whole line; an only move has no score of its own.
    TSearchResult result;
    result.hasMove = true;
    result.onlyMove = true;
    const int move[] = {InternalSquare(9), InternalSquare(13), 0};
    // Copies the closing 0 as well, since that ends the move; lineLength counts moves, not
    // squares.
    for (int i = 0; i < 3; i++) result.move[i] = result.line[0][i] = move[i];
    result.lineLength = 1;
    // The evaluation, depth and speed of the earlier progress text must go, or the pane would show
    // them beside a move they do not belong to.
    TakeResult(a, result);
    EXPECT_EQ(AnalysisLines(a),
              (std::vector<std::string>{"Hint: White to move", "Best line: 9-13"}));
}

}  // namespace
