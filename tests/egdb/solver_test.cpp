#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
// from the rules, then values settled by repeated sweeps until nothing changes; then the moves
// to conversion likewise, a move that captures, crowns or advances the mover's most advanced
// man converting and counting one ply whatever it leads to.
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
        std::vector<int> end(boards.size(), 0);
        for (int k = 1;; k++) {
            std::vector<std::pair<size_t, int>> settled;
            for (size_t i = 0; i < boards.size(); i++) {
                if (value[i] != OPEN) continue;
                bool won = false, allWon = true;
                int longest = -1;
                for (const TChild& c : children[i]) {
                    if (value[c.id] == LOST && end[c.id] == k - 1) won = true;
                    if (value[c.id] != WON) allWon = false;
                    longest = std::max(longest, end[c.id]);
                }
                if (won)
                    settled.emplace_back(i, WON);
                else if (allWon && longest == k - 1)
                    settled.emplace_back(i, LOST);
            }
            if (settled.empty()) break;
            for (auto [i, v] : settled) {
                value[i] = v;
                end[i] = k;
            }
        }
        // The same sweeps for the moves to conversion, the values now known: won at k by a
        // move to a loss that converts (k = 1) or is lost at k - 1, lost at k when every move
        // is to a win and the longest road, a converting move counting 1, takes k.
        std::vector<bool> known(boards.size(), false);
        for (size_t i = 0; i < boards.size(); i++) known[i] = children[i].empty();
        for (int k = 1;; k++) {
            std::vector<size_t> settled;
            for (size_t i = 0; i < boards.size(); i++) {
                if (known[i] || value[i] == OPEN) continue;
                bool reached = false, waits = false;
                int longest = 0;
                for (const TChild& c : children[i]) {
                    const int after = c.converts ? 0 : known[c.id] ? mtc[c.id] : -1;
                    if (value[i] == WON && value[c.id] == LOST && after == k - 1) reached = true;
                    if (value[i] == LOST) {
                        if (after < 0) waits = true;
                        longest = std::max(longest, after + 1);
                    }
                }
                if (reached || (value[i] == LOST && !waits && longest == k)) settled.push_back(i);
            }
            if (settled.empty()) break;
            for (size_t i : settled) {
                known[i] = true;
                mtc[i] = k;
            }
        }
    }

    std::vector<std::vector<int>> boards;  // 55 squares and the side to move at the end
    struct TChild {
        size_t id;
        bool converts;
    };
    std::vector<std::vector<TChild>> children;
    std::vector<int> value;
    std::vector<int> mtc;  // moves to conversion with best play, for a win or a loss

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
            mtc.push_back(0);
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
            const bool converts = Count(child.data()) < Count(b.data()) ||
                                  Kings(child.data()) > Kings(b.data()) ||
                                  Lead(child.data(), turn) > Lead(b.data(), turn);
            children[i].push_back({size_t(Lookup(child.data(), Other(turn))), converts});
        }
    }

    static int Count(const int* board) {
        int n = 0;
        for (int s : PLAYABLE) n += board[s] != EMPTY;
        return n;
    }
    static int Kings(const int* board) {
        int n = 0;
        for (int s : PLAYABLE) n += board[s] == WKING || board[s] == BKING;
        return n;
    }
    // How far the side's most advanced man has come, in rows; -1 without men.
    static int Lead(const int* board, TPlayer side) {
        int lead = -1;
        for (int s : PLAYABLE) {
            const int row = (s - 10) / 9 * 2 + ((s - 10) % 9 >= 4 ? 1 : 0);
            if (side == WHITE && board[s] == WMAN) lead = std::max(lead, row);
            if (side == BLACK && board[s] == BMAN) lead = std::max(lead, 7 - row);
        }
        return lead;
    }

    int Lookup(const int* board, TPlayer turn) {
        const auto it = ids.find(Name(board, turn));
        // A capture can only lower the count, so every child is already named.
        EXPECT_NE(it, ids.end());
        return it == ids.end() ? 0 : it->second;
    }

    std::unordered_map<std::string, int> ids;
};

// Every position, either side to move: its value as the files give it, its value and moves to
// conversion as the builder knew them (0 for a draw and where the mover has a capture).
TEST(EgdbSolver, EveryPositionOfUpToThreePiecesAgreesWithAPlainSolver) {
    const std::string dir = TBuiltDatabases::Fresh();
    TEgdbBuildOptions options = BuildOptions(dir, 3, 4);
    std::map<int, std::pair<std::vector<uint8_t>, std::vector<uint16_t>>> built;
    options.built = [&](const TSliceKey& key, const std::vector<uint8_t>& values,
                        const std::vector<uint16_t>& mtc) {
        built[key.Code()] = {values, mtc};
    };
    TEgdbBuildReport report;
    std::string why;
    ASSERT_TRUE(EgdbBuild(options, report, why)) << why;
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(dir, problems), 3);
    EXPECT_TRUE(problems.empty());
    const TPlainSolver solver;
    ASSERT_EQ(solver.boards.size(), size_t(2 * (120 + 6972 + 261224)));
    int wins = 0, losses = 0, draws = 0, wrong = 0, longest = 0, converting = 0;
    for (size_t i = 0; i < solver.boards.size(); i++) {
        const std::vector<int>& b = solver.boards[i];
        const TPlayer turn = TPlayer(b[BOARD_SIZE]);
        const int v = solver.value[i];
        const TEgdbValue want = v == TPlainSolver::WON    ? EGDB_WIN
                                : v == TPlainSolver::LOST ? EGDB_LOSS
                                                          : EGDB_DRAW;
        wins += want == EGDB_WIN;
        losses += want == EGDB_LOSS;
        draws += want == EGDB_DRAW;
        const TEgdbValue got = db.Probe(b.data(), turn);
        if (got != want && wrong++ < 5)
            ADD_FAILURE() << "position " << i << ": " << got << " vs " << want;
        TEgdbBits bits;
        ASSERT_TRUE(EgdbBitsFromBoard(b.data(), turn, bits));
        if ((bits.moverMen | bits.moverKings) == 0) continue;  // no slice: lost at once
        const TSliceKey key = EgdbKeyOf(bits);
        const auto& [values, mtc] = built.at(key.Code());
        const uint64_t at = TSliceIndex(key).Index(bits);
        const bool capture = EgdbHasCapture(bits);
        const int wantMtc = want == EGDB_DRAW || capture ? 0 : solver.mtc[i];
        if ((values[at] != want || mtc[at] != wantMtc) && wrong++ < 5)
            ADD_FAILURE() << "position " << i << ": built " << int(values[at]) << " mtc " << mtc[at]
                          << " vs " << want << " mtc " << wantMtc;
        longest = std::max(longest, wantMtc);
        converting += wantMtc == 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(longest, 10);
    // Each kind occurs, so the comparison is not vacuous.
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
    EXPECT_GT(draws, 0);
    EXPECT_GT(converting, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
