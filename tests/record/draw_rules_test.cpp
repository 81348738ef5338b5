// The draws by repetition and by the forty-move count, from set-up positions.
#include "record/draw_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "core/notation.h"
#include "tests/support/fen_position.h"

namespace {

// Each move by its text in the rules' current position.
void Play(TDrawRules& rules, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        // The list is filled again from the current position before each move, and the pointer
        // that MatchMove sets is used before the next filling.
        static TMoveList list;
        TPosition now = rules.Position();
        TMoveGenerator.MakeMoveList(now.Board, now.Turn, &list);
        int* move = nullptr;
        // A failed ASSERT leaves only this helper, so the calling test goes on with the remaining
        // moves unplayed.
        ASSERT_EQ(MatchMove(text, list, &move), TMoveMatch::Found) << text;
        rules.Play(move);
    }
}

TDrawRules From(const char* fen) {
    TDrawRules rules;
    rules.Start(Fen(fen));
    return rules;
}

TEST(DrawRules, APositionSeenThreeTimesWithTheSameSideToMoveDraws) {
    // Four plies bring both kings home, so the start position stands for the second time after ply
    // 4 and for the third after ply 8. After seven plies no position has been seen more than
    // twice, hence no draw yet.
    TDrawRules rules = From("B:WK29:BK4");
    Play(rules, {"4-8", "29-25", "8-4", "25-29", "4-8", "29-25", "8-4"});
    EXPECT_EQ(rules.Draw(), TGameEnd::None);
    Play(rules, {"25-29"});
    EXPECT_EQ(rules.Draw(), TGameEnd::Repetition);
}

TEST(DrawRules, AManMoveOrACaptureStartsTheQuietCountAgain) {
    const struct {
        const char* name;
        const char* fen;
        // These four plies return to the start, which makes the count 4 before the reset is tried.
        std::vector<std::string> before;  // quiet plies
        // In the second case 14-18 is itself a quiet king step, the fifth, that offers the king to
        // 23x14; only the capture brings the count back to 0.
        std::vector<std::string> irreversible;
    } cases[] = {
        {"a man's step", "B:WK29,21:BK4,12", {"4-8", "29-25", "8-4", "25-29"}, {"12-16"}},
        {"a king's capture",
         "B:WK29,K23:BK4,K14",
         {"4-8", "29-25", "8-4", "25-29"},
         {"14-18", "23x14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawRules rules = From(c.fen);
        Play(rules, c.before);
        EXPECT_EQ(rules.QuietPlies(), 4);
        Play(rules, c.irreversible);
        EXPECT_EQ(rules.QuietPlies(), 0);
        EXPECT_EQ(rules.Draw(), TGameEnd::None);
    }
}

TEST(DrawRules, IrreversibleMovesAreCapturesAndMenSteps) {
    const TPosition p = Fen("W:W18,K27:B11,K14");
    // Builds a move in the generator's form: internal square numbers with a 0 at the end. A
    // capture lists the jumped square too, so 14, 18, 23 goes from 14 over 18 to 23.
    auto move = [](std::vector<int> publicSquares) {
        std::vector<int> m;
        for (int s : publicSquares) m.push_back(InternalSquare(s));
        m.push_back(0);
        return m;
    };
    // The check gets a board and a move but no side to move, so Black's moves can be tried in a
    // position where White is to play.
    const struct {
        const char* name;
        std::vector<int> move;
        bool irreversible;
    } cases[] = {
        {"a man's step", move({11, 15}), true},
        {"a king's step", move({14, 10}), false},
        {"a king's capture", move({14, 18, 23}), true},
        {"a man's capture", move({18, 14, 9}), true},
        {"the other side's king steps", move({27, 24}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIrreversibleMove(p.Board, c.move.data()), c.irreversible) << c.name;
}

}  // namespace
