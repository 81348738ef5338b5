/*
 * Judges one recorded game by playing it again and comparing the replay with what the tags say.
 * CheckMatchGame picks the round's opening, plays its moves in one referee and the recorded moves
 * in a second, then holds the position where the second stops against the Termination and Result
 * tags. The order matters: the tags can be judged only at a last position reached by legal moves.
 * The first mismatch comes back as a sentence built by the small text helpers.
 */
#include "tools/match/matchcheck.h"

#include "core/fen.h"
#include "core/movetext.h"
#include "tools/match/referee.h"

namespace {

std::string SideName(TPlayer side) {
    return side == BLACK ? "Black" : "White";
}

// "move 12 (White) 18-22", numbered as PDN numbers a game whose first move is first's.
std::string MoveName(size_t ply, TPlayer first, const std::string& text) {
    const TPlayer side = ply % 2 == 0 ? first : Other(first);
    // When White moves first, its opening move stands alone as move 1 and Black begins move 2:
    // plies 0, 1, 2 give 1, 2, 2. When Black moves first they give 1, 1, 2.
    const size_t number = first == BLACK ? ply / 2 + 1 : (ply + 1) / 2 + 1;
    return "move " + std::to_string(number) + " (" + SideName(side) + ") " + text;
}

// "B:W18:B15", or the moves from the starting position: "11-15 23-19 from the start".
std::string OpeningText(const TOpening& opening) {
    TPosition initial;
    StartPosition(initial);
    const bool fromStart = SamePosition(opening.start, initial);
    std::string text = fromStart ? "" : FormatFen(opening.start);
    for (const std::string& m : opening.moves) text += (text.empty() ? "" : " ") + m;
    return fromStart ? (text.empty() ? "" : text + " ") + "from the start" : text;
}

std::string TagOf(const TPdnGame& game, const char* name) {
    const std::string* value = game.Tag(name);
    return value ? *value : "";
}

}  // namespace

std::string CheckMatchGame(const TPdnGame& game, int round, const std::vector<TOpening>& openings,
                           TCheckedGame& checked) {
    // Cleared first, so a refused game leaves no outcome or fault behind; before success only
    // otherOpening is ever set.
    checked = TCheckedGame();
    // Both conditions guard the next line, which needs a game number from 0 and a list that is not
    // empty.
    if (openings.empty() || round < 1) return "no opening for round " + std::to_string(round);
    const size_t k = GameOpening(round - 1, openings.size());
    const TOpening& opening = openings[k];
    const std::string which = "opening " + std::to_string(k + 1) + " of the match's " +
                              std::to_string(openings.size()) + " (" + OpeningText(opening) + ")";
    TPosition start;
    start.Set(game.initialBoard, game.initialSide);
    if (!SamePosition(start, opening.start)) {
        checked.otherOpening = true;
        return "it starts from " + FormatFen(start) + ", not from " + which;
    }
    // The opening's moves as the rules make them; they were checked when the openings were read.
    TReferee book;
    book.Start(opening.start);
    for (const std::string& m : opening.moves) book.Play(m);
    // A reference into book, which must therefore outlive the replay loop below.
    const std::vector<TReferee::TMove>& bookMoves = book.Moves();

    TReferee referee;
    referee.Start(start);
    for (size_t i = 0; i < game.moves.size(); i++) {
        const std::string text = FullMoveText(game.moves[i].data());
        // Asked before the move is played, so the move that ends the game passes and only one
        // after it is refused.
        if (referee.Ending() != TGameEnd::None)
            return MoveName(i, start.Turn, text) + " is played after the game ended (" +
                   EndingText(referee.Ending(), referee.Position().Turn) + ")";
        if (referee.Play(text) != TMoveMatch::Found)
            return MoveName(i, start.Turn, text) + " is not a legal move";
        // Compares the moves as the two referees recorded them, not their text. Past the end of
        // the opening the engines choose freely.
        if (i < bookMoves.size() && referee.Moves().back() != bookMoves[i]) {
            checked.otherOpening = true;
            return MoveName(i, start.Turn, text) + " is not the move of " + which;
        }
    }
    // The loop compared only moves that are there, so a game cut short inside its opening gets
    // this far. Refusing it also keeps the subtraction of the two sizes further down from wrapping
    // below zero.
    if (game.moves.size() < bookMoves.size()) {
        checked.otherOpening = true;
        return "it stops within " + which;
    }

    const TPlayer toMove = referee.Position().Turn;
    const std::string termination = TagOf(game, "Termination");
    const std::string result = TagOf(game, "Result");
    // Filled apart from checked, so that a refusal further down hands out no half-judged game.
    TCheckedGame found;
    // Succeeds with fault None for a text that does not begin with an engine's name; the branches
    // below decide whether such a text fits.
    if (!ReadTermination(termination, found.fault))
        return "its Termination \"" + termination + "\" names a fault the runner never writes";
    if (referee.Ending() != TGameEnd::None) {
        const std::string ended = EndingText(referee.Ending(), toMove);
        if (termination != ended)
            return "its Termination is \"" + termination +
                   "\", but the game ended by the rules: " + ended;
        // The side left without a move loses: Black to move gives White the win, "0-1".
        found.outcome =
            referee.Ending() == TGameEnd::NoMove ? WinFor(Other(toMove)) : TOutcome::Draw;
    } else {
        const TFaultEnding& fault = found.fault;
        if (fault.fault == TFault::None)
            return "its Termination is \"" + termination +
                   "\", but the game goes on after its last move, " + SideName(toMove) + " to move";
        const std::string engine = SideName(fault.side) + "'s engine";
        if (fault.beforeGame) {
            // Either engine may fail before the game, so the side to move is not asked here. Only
            // the opening may be on record: 3 opening moves and 5 recorded ones leave 2 that
            // contradict the tag.
            const size_t after = game.moves.size() - bookMoves.size();
            if (after > 0)
                return "its Termination says " + engine + " failed before the game, but " +
                       std::to_string(after) + (after == 1 ? " move follows" : " moves follow") +
                       " the opening";
        } else if (fault.side != toMove) {
            return "its Termination says \"" + termination + "\", but " + SideName(toMove) +
                   " was to move at the end";
        } else if (fault.quotesMove && !fault.moveCut) {
            // The move it is said to have given is tried where the game stops.
            TReferee tried = referee;
            // Played on a copy, so the referee stays at the game's last position.
            const TMoveMatch match = tried.Play(fault.move);
            // A move called ambiguous must prove ambiguous; one called illegal is refuted only if
            // it is found. A quote that was cut short is not tried at all, since its full text is
            // unknown.
            if (fault.ambiguous ? match != TMoveMatch::Ambiguous : match == TMoveMatch::Found)
                return "its Termination says \"" + termination + "\", but " +
                       (match == TMoveMatch::Found ? "that is a legal move"
                                                   : "that move is not ambiguous") +
                       " at the end";
        }
        found.outcome = WinFor(Other(fault.side));
    }
    const std::string expected = ResultText(found.outcome);
    if (result != expected)
        return "its Result " + result + " does not fit how it ended (" + termination +
               "): " + expected;
    // Moves that carry no result of their own are accepted; one that is there must agree with the
    // tag.
    if (!game.result.empty() && game.result != result)
        return "its moves end with " + game.result + ", but its Result tag is " + result;
    checked = found;
    return "";
}
