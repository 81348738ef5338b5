#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/movegen.h"
#include "egdb/egdb.h"
#include "tests/egdb/built.h"

namespace {

const int PLAYABLE[32] = {10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26,
                          28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44};

void EmptyBoard(int* board) {
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
    for (int s : PLAYABLE) board[s] = EMPTY;
}

// A plain solver of its own: every position of up to three pieces by name, the moves of each
// from the rules, then values settled by repeated sweeps until nothing changes.
class TPlainSolver {
  public:
    enum { OPEN, WON, LOST };

    TPlainSolver() {
        int board[BOARD_SIZE];
        EmptyBoard(board);
        Place(board, 0, 0);
        for (size_t i = 0; i < boards.size(); i++) Expand(i);
        // Sweep k settles the positions k plies from the end, from what earlier sweeps settled:
        // won by a move to a loss at k - 1, lost when every move is to a win and the longest
        // takes k - 1.
        for (int k = 1;; k++) {
            std::vector<std::pair<size_t, int>> settled;
            for (size_t i = 0; i < boards.size(); i++) {
                if (value[i] != OPEN) continue;
                bool won = false, allWon = true;
                int longest = -1;
                for (int c : children[i]) {
                    const size_t j = size_t(c);
                    if (value[j] == LOST && distance[j] == k - 1) won = true;
                    if (value[j] != WON) allWon = false;
                    longest = std::max(longest, distance[j]);
                }
                if (won)
                    settled.emplace_back(i, WON);
                else if (allWon && longest == k - 1)
                    settled.emplace_back(i, LOST);
            }
            if (settled.empty()) break;
            for (auto [i, v] : settled) {
                value[i] = v;
                distance[i] = k;
            }
        }
    }

    std::vector<std::vector<int>> boards;  // 55 squares and the side to move at the end
    std::vector<std::vector<int>> children;
    std::vector<int> value;
    std::vector<int> distance;  // plies to the end with best play, for a win or a loss

  private:
    // Every placement of up to three pieces with a piece on the next free square onwards.
    void Place(int* board, int from, int placed) {
        if (placed > 0)
            for (int turn : {WHITE, BLACK}) Add(board, TPlayer(turn));
        if (placed == 3) return;
        for (int i = from; i < 32; i++) {
            const int s = PLAYABLE[i];
            for (int code : {WKING, BKING, WMAN, BMAN}) {
                if (code == WMAN && s > 40) continue;  // a white man on its crowning row
                if (code == BMAN && s < 14) continue;
                board[s] = code;
                Place(board, i + 1, placed + 1);
                board[s] = EMPTY;
            }
        }
    }

    static std::string Name(const int* board, TPlayer turn) {
        std::string name(board, board + BOARD_SIZE);
        name.push_back(char(turn));
        return name;
    }

    int Add(const int* board, TPlayer turn) {
        auto [it, fresh] = ids.try_emplace(Name(board, turn), int(boards.size()));
        if (fresh) {
            std::vector<int> b(board, board + BOARD_SIZE);
            b.push_back(turn);
            boards.push_back(b);
            children.emplace_back();
            value.push_back(OPEN);
            distance.push_back(0);
        }
        return it->second;
    }

    void Expand(size_t i) {
        std::vector<int> b = boards[i];
        const TPlayer turn = TPlayer(b[BOARD_SIZE]);
        TMoveList list;
        TMoveGenerator.MakeMoveList(b.data(), turn, &list);
        if (list.NumMoves == 0) value[i] = LOST;  // at once, with pieces or without
        for (int m = 0; m < list.NumMoves; m++) {
            std::vector<int> child(b.begin(), b.begin() + BOARD_SIZE);
            TMoveGenerator.MakeMove(list.Moves[m], child.data());
            children[i].push_back(Lookup(child.data(), Other(turn)));
        }
    }

    int Lookup(const int* board, TPlayer turn) {
        const auto it = ids.find(Name(board, turn));
        // A capture can only lower the count, so every child is already named.
        EXPECT_NE(it, ids.end());
        return it == ids.end() ? 0 : it->second;
    }

    std::unordered_map<std::string, int> ids;
};

TEST(EgdbSolver, EveryPositionOfUpToThreePiecesAgreesWithAPlainSolver) {
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(TBuiltDatabases::Folder(3), problems), 3);
    EXPECT_TRUE(problems.empty());
    const TPlainSolver solver;
    ASSERT_EQ(solver.boards.size(), size_t(2 * (120 + 6972 + 261224)));
    int wins = 0, losses = 0, draws = 0, wrong = 0, longest = 0;
    for (size_t i = 0; i < solver.boards.size(); i++) {
        const std::vector<int>& b = solver.boards[i];
        int distance = -1;
        const TEgdbValue got = db.Probe(b.data(), TPlayer(b[BOARD_SIZE]), &distance);
        const int v = solver.value[i];
        const TEgdbValue want = v == TPlainSolver::WON    ? EGDB_WIN
                                : v == TPlainSolver::LOST ? EGDB_LOSS
                                                          : EGDB_DRAW;
        wins += want == EGDB_WIN;
        losses += want == EGDB_LOSS;
        draws += want == EGDB_DRAW;
        if (got != want && wrong++ < 5)
            ADD_FAILURE() << "position " << i << ": " << got << " vs " << want;
        if (want != EGDB_DRAW && got == want && distance != solver.distance[i] && wrong++ < 5)
            ADD_FAILURE() << "position " << i << ": distance " << distance << " vs "
                          << solver.distance[i];
        if (want != EGDB_DRAW) longest = std::max(longest, solver.distance[i]);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(longest, 10);
    // Each kind occurs, so the comparison is not vacuous.
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
    EXPECT_GT(draws, 0);
}

}  // namespace
