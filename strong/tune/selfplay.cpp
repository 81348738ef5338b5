/*
 * Lists opening lines by walking the move tree to a fixed depth, and plays single games between
 * two searches from such a line. PlayGame records a position and its key before each move; the
 * keys serve its own repetition count and are handed to the searches as the game's history.
 */
#include "strong/tune/selfplay.h"

#include "strong/bitmovegen.h"

namespace strong::tune {

namespace {

// line is one buffer shared by the whole recursion, so each push needs its pop. A line that runs
// out of moves early is left out.
void Extend(const Position& p, int plies, std::vector<Move>& line,
            std::vector<std::vector<Move>>& out) {
    if (plies == 0) {
        out.push_back(line);
        return;
    }
    MoveList list;
    GenerateMoves(p, list);
    for (const Move& m : list) {
        line.push_back(m);
        Extend(p.After(m), plies - 1, line, out);
        line.pop_back();
    }
}

constexpr int kQuietPliesToDraw = 80;

}  // namespace

std::vector<std::vector<Move>> Openings(int plies) {
    std::vector<std::vector<Move>> out;
    std::vector<Move> line;
    Extend(Position::Start(), plies, line, out);
    return out;
}

GameRecord PlayGame(const std::vector<Move>& opening, Search& white, Search& black,
                    const Limits& limits, int maxPlies) {
    GameRecord game;
    Position p = Position::Start();
    std::vector<uint64_t> keys;
    int quiet = 0;
    const auto play = [&](const Move& m) {
        const bool manMoved = (p.Men(p.side) & Bit(m.from)) != 0;
        quiet = m.IsCapture() || manMoved ? 0 : quiet + 1;
        game.positions.push_back(p);
        keys.push_back(p.key);
        p = p.After(m);
    };
    for (const Move& m : opening) play(m);
    white.Clear();
    black.Clear();
    // maxPlies doesn't count the opening; a game that reaches it is a draw.
    for (int ply = 0; ply < maxPlies; ply++) {
        if (!HasMoves(p)) {
            game.outcome = p.side == WHITE ? Outcome::BlackWins : Outcome::WhiteWins;
            game.positions.push_back(p);
            return game;
        }
        // The current position isn't in keys yet, so the count starts at 1. Keys older than quiet
        // plies can't match, as a capture or a man's move lies between.
        int seen = 1;
        for (int i = int(keys.size()) - 1, back = 1; i >= 0 && back <= quiet; i--, back++)
            seen += keys[size_t(i)] == p.key;
        if (seen >= 3 || quiet >= kQuietPliesToDraw) break;
        Search& engine = p.side == WHITE ? white : black;
        engine.SetHistory(keys.data(), int(keys.size()), quiet);
        const Result r = engine.Run(p, limits, nullptr, nullptr, nullptr);
        play(r.best);
    }
    game.outcome = Outcome::Draw;
    game.positions.push_back(p);
    return game;
}

}  // namespace strong::tune
