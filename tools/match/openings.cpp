/*
 * Builds the list of starting lines for a match, by generating three-ply lines or by loading a
 * file, and maps game numbers onto that list. A file is read whole, its format told from its first
 * characters, and parsed by one of two readers. Both pass each opening through CheckOpening, which
 * replays it with a TReferee, and stop at the first bad one. Code here that uses the move
 * generator holds RulesLock, while the referee takes that lock itself.
 */
#include "tools/match/openings.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "core/movegen.h"
#include "core/movetext.h"
#include "record/game.h"
#include "record/pdn.h"
#include "tools/io/protocolfen.h"
#include "tools/io/text.h"
#include "tools/match/referee.h"

namespace {

// Opening files are small; anything larger is not one.
const std::streamoff MAX_FILE_BYTES = 64 << 20;

// Replays the opening; an empty answer when the engines take its position, its moves are
// legal and a game is left to play.
std::string CheckOpening(const TOpening& opening) {
    // The position is sent as this text; a PDN file may hold one no game can reach.
    TPosition sent;
    std::string why;
    if (!ParseProtocolFen(FormatFen(opening.start), sent, why))
        return "a position the engines refuse: " + why;
    TReferee referee;
    referee.Start(opening.start);
    // Play itself does not look at Ending, and a drawn position can still have legal moves, so the
    // end is asked for before each move; the check after the loop covers the last move and an
    // opening without moves.
    for (const std::string& m : opening.moves) {
        if (referee.Ending() != TGameEnd::None) return "the game is over before " + m;
        if (referee.Play(m) != TMoveMatch::Found) return "illegal move " + m;
    }
    if (referee.Ending() != TGameEnd::None) return "the game is over after its moves";
    return "";
}

// A position-text file starts with the side to move and a colon; anything else is read as PDN.
bool LooksLikePositionText(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) i++;
        if (i < text.size() && text[i] == '#') {
            while (i < text.size() && text[i] != '\n') i++;
            continue;
        }
        break;
    }
    // Only comments: a position-text file without a position.
    if (i >= text.size()) return true;
    // "B:W21-32" passes, while a PDN tag such as [Event fails at its bracket; the length test
    // comes first so that a lone last B is not read past.
    return i + 1 < text.size() && (text[i] == 'B' || text[i] == 'W') && text[i + 1] == ':';
}

bool ReadPositionText(std::string_view text, std::vector<TOpening>& openings, std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline find gives npos: the line is then all that is left, and removing
        // the whole text ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        number++;
        std::string_view rest = line;
        const std::string_view fen = NextToken(rest);
        if (fen.empty() || fen[0] == '#') continue;
        TOpening opening;
        std::string why;
        if (!ParseProtocolFen(fen, opening.start, why)) {
            error = "line " + std::to_string(number) + ": bad position: " + why;
            return false;
        }
        // The word moves is skipped wherever it stands, so "FEN moves 11-15" and "FEN 11-15" both
        // give one move.
        for (std::string_view m = NextToken(rest); !m.empty(); m = NextToken(rest))
            if (m != "moves") opening.moves.emplace_back(m);
        why = CheckOpening(opening);
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        openings.push_back(std::move(opening));
    }
    return true;
}

bool ReadPdnGames(const std::string& text, std::vector<TOpening>& openings, std::string& error) {
    // The file read once as a collection: a long file costs its length, not its square.
    std::vector<TPdnGame> games;
    {
        // Held for the parsing alone: CheckOpening below takes the same lock through the referee,
        // and one thread must not lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(RulesLock());
        games = ::ReadPdnGames(std::string_view(text));
    }
    for (const TPdnGame& game : games) {
        if (!game.error.empty()) {
            error = "game " + std::to_string(game.number) + ": " + game.error;
            return false;
        }
        TOpening opening;
        opening.start.Set(game.initialBoard, game.initialSide);
        for (const std::vector<int>& move : game.moves)
            opening.moves.push_back(FullMoveText(move.data()));
        const std::string why = CheckOpening(opening);
        if (!why.empty()) {
            error = "game " + std::to_string(game.number) + ": " + why;
            return false;
        }
        openings.push_back(std::move(opening));
    }
    return true;
}

}  // namespace

size_t GameOpening(int game, size_t count) {
    // With 3 openings games 0 and 1 get index 0, games 4 and 5 index 2, and game 6 is back at 3 %
    // 3 = 0; count must not be zero.
    return size_t(game / 2) % count;
}

std::vector<TOpening> ThreePlyOpenings() {
    std::lock_guard<std::mutex> lock(RulesLock());
    std::vector<TOpening> openings;
    std::vector<TPosition> reached;
    TPosition start;
    StartPosition(start);
    // One list per ply, because the outer loops go on reading theirs while the inner ones are
    // filled; being static, they are shared by callers and rely on the lock above.
    static TMoveList lists[3];
    TPosition after[3];
    TMoveGenerator.MakeMoveList(start.Board, start.Turn, &lists[0]);
    for (int a = 0; a < lists[0].NumMoves; a++) {
        after[0] = start;
        after[0].Play(lists[0].Moves[a]);
        TMoveGenerator.MakeMoveList(after[0].Board, after[0].Turn, &lists[1]);
        for (int b = 0; b < lists[1].NumMoves; b++) {
            after[1] = after[0];
            after[1].Play(lists[1].Moves[b]);
            TMoveGenerator.MakeMoveList(after[1].Board, after[1].Turn, &lists[2]);
            for (int c = 0; c < lists[2].NumMoves; c++) {
                after[2] = after[1];
                after[2].Play(lists[2].Moves[c]);
                bool known = false;
                // Different move orders can meet in one position; the first line stays and later
                // ones are dropped.
                for (const TPosition& p : reached) known = known || SamePosition(p, after[2]);
                if (known) continue;
                reached.push_back(after[2]);
                openings.push_back(
                    TOpening{start,
                             {FullMoveText(lists[0].Moves[a]), FullMoveText(lists[1].Moves[b]),
                              FullMoveText(lists[2].Moves[c])}});
            }
        }
    }
    return openings;
}

bool LoadOpenings(const std::string& path, std::vector<TOpening>& openings, std::string& error) {
    openings.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    std::string text;
    char chunk[65536];
    // The last, partly filled read fails but still reports its bytes in gcount: 65537 bytes come
    // as 65536, then 1, then a read of 0 that ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, size_t(in.gcount()));
        if (std::streamoff(text.size()) > MAX_FILE_BYTES) {
            error = path + ": too large for an openings file";
            return false;
        }
    }
    std::string why;
    const bool read = LooksLikePositionText(text) ? ReadPositionText(text, openings, why)
                                                  : ReadPdnGames(text, openings, why);
    if (!read) {
        error = path + ": " + why;
        // Openings read before the bad one are dropped, so a failed load leaves the list empty.
        openings.clear();
        return false;
    }
    if (openings.empty()) {
        error = path + ": no opening in the file";
        return false;
    }
    return true;
}
