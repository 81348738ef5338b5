// The end of a game by the draw rules, the databases, an agreement or a resignation, and the
// game control's part in it.
#include "gui/game_end.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/movegen.h"
#include "core/position.h"
#include "egdb/probe.h"
#include "gui/game_control.h"
#include "record/draw_rules.h"
#include "record/game.h"

// Decides whether and how a game has ended and words the result for the status line, for speech
// and for PDN tags. Draws by the rules or the databases are worked out anew by replaying the
// record from its starting position, while an agreement or a resignation cannot be read from the
// moves and is kept in agreed_. JudgeEnding joins the two into ending_, and ListMovable reads that
// to empty PossibleStart, so it has to run after JudgeEnding. Resign and OfferDraw both follow
// that order: set agreed_, judge, list.
bool IsDraw(TEnding ending) {
    return ending == TEnding::Repetition || ending == TEnding::FortyMoves ||
           ending == TEnding::Databases || ending == TEnding::Agreed;
}

const char* EndingStatus(TEnding ending) {
    switch (ending) {
        case TEnding::Repetition:
            return "drawn: repetition";
        case TEnding::FortyMoves:
            return "drawn: forty moves";
        case TEnding::Databases:
            return "drawn: databases";
        case TEnding::Agreed:
            return "drawn: agreed";
        case TEnding::BlackResigned:
            return "White wins: Black resigns";
        case TEnding::WhiteResigned:
            return "Black wins: White resigns";
        case TEnding::None:
            break;
    }
    return "";
}

// Answers only to the exact ending texts and DRAW_DECLINED; another status gives an empty string.
// "drawn: agreed" comes back as it is, "White wins: Black resigns" in lower case.
std::string EndingSpoken(const char* status) {
    bool known = std::strcmp(status, DRAW_DECLINED) == 0;
    for (TEnding e : {TEnding::Repetition, TEnding::FortyMoves, TEnding::Databases, TEnding::Agreed,
                      TEnding::BlackResigned, TEnding::WhiteResigned})
        known = known || std::strcmp(status, EndingStatus(e)) == 0;
    if (!known) return "";
    std::string spoken = status;
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (char& c : spoken) c = char(std::tolower(static_cast<unsigned char>(c)));
    return spoken;
}

std::vector<TPdnTag> EndingTags(TEnding ending) {
    // The draws by the rules are told in the words of the match runner's games.
    switch (ending) {
        case TEnding::Repetition:
            return {{"Result", "1/2-1/2"},
                    {"Termination", EndingText(TGameEnd::Repetition, BLACK)}};
        case TEnding::FortyMoves:
            return {{"Result", "1/2-1/2"},
                    {"Termination", EndingText(TGameEnd::FortyMoves, BLACK)}};
        case TEnding::Databases:
            return {{"Result", "1/2-1/2"}, {"Termination", "the databases call it a draw"}};
        case TEnding::Agreed:
            return {{"Result", "1/2-1/2"}, {"Termination", "draw agreed"}};
        case TEnding::BlackResigned:
            return {{"Result", "0-1"}, {"Termination", "Black resigned"}};
        case TEnding::WhiteResigned:
            return {{"Result", "1-0"}, {"Termination", "White resigned"}};
        case TEnding::None:
            break;
    }
    return {};
}

// A tag already there keeps its place and gets the new value, a missing one goes to the end. With
// Result "*" and no Termination, BlackResigned turns Result into "0-1" and appends "Black
// resigned". None leaves the tags as they came.
std::vector<TPdnTag> WithEnding(std::vector<TPdnTag> tags, TEnding ending) {
    for (const TPdnTag& told : EndingTags(ending)) {
        auto same = [&told](const TPdnTag& t) { return t.name == told.name; };
        if (auto at = std::find_if(tags.begin(), tags.end(), same); at != tags.end())
            at->value = told.value;
        else
            tags.push_back(told);
    }
    return tags;
}

// One man of either colour on the board is enough for false, whatever a probe would say, so only
// positions of kings alone can end a game this way.
bool DatabasesDraw(const int* board, TPlayer turn) {
    if (EgdbPieces() == 0) return false;
    for (int s = 10; s <= 44; s++)
        if (board[s] == WMAN || board[s] == BMAN) return false;
    return EgdbProbe(board, turn).value == EGDB_DRAW;
}

TPosition PositionAfter(const Game& record, int plies) {
    TPosition at;
    at.Set(record.initialBoard, record.initialSide);
    // The list's head holds no move of the game; the first one is in head->next. With plies 0 the
    // starting position is returned.
    const GameNode* node = record.head->next;
    for (int i = 0; i < plies && node != nullptr; i++, node = node->next) at.Play(node->move);
    return at;
}

// The moves are replayed from the start because repetitions and quiet plies depend on the way to
// the position, not on the board alone. None does not prove that the game goes on, as it is also
// the answer for a side that has lost by having no move.
TEnding DrawnAfter(const Game& record, int plies) {
    // A count out of range, such as -1, means the whole record.
    if (plies < 0 || plies > record.moveCount) plies = record.moveCount;
    TDrawRules rules;
    TPosition start;
    start.Set(record.initialBoard, record.initialSide);
    rules.Start(start);
    const GameNode* node = record.head->next;
    for (int i = 0; i < plies && node != nullptr; i++, node = node->next) rules.Play(node->move);
    TPosition now = rules.Position();
    // A side left without a move has lost, also on the eightieth quiet ply.
    if (TMoveGenerator.NoMovesLeft(now.Board, now.Turn)) return TEnding::None;
    switch (rules.Draw()) {
        case TGameEnd::Repetition:
            return TEnding::Repetition;
        case TGameEnd::FortyMoves:
            return TEnding::FortyMoves;
        default:
            break;
    }
    return DatabasesDraw(now.Board, now.Turn) ? TEnding::Databases : TEnding::None;
}

// The probe is made with the offering side to move, so EGDB_LOSS means that the computer wins and
// declines. A score above 0 declines too, even when the databases know a draw: known draw with
// score 15 is refused, with score 0 accepted. With neither a known result nor a search there is
// nothing to judge by, and the offer is declined.
bool ComputerAcceptsDraw(const TDrawOffer& offer) {
    const TEgdbResult known = EgdbProbe(offer.board, offer.offering);
    if (known.Known() && known.value == EGDB_LOSS) return false;
    if (offer.searched && offer.score > 0) return false;
    return known.Known() || offer.searched;
}

// The game control's part.

bool TGameControl::JudgeEnding(bool tell) {
    TEnding ending = TEnding::None;
    if (!Status.SetupMode) {
        // After a step back the earlier position is judged by the rules alone; agreed_ stays, so
        // returning to the last move brings that ending back.
        if (agreed_ != TEnding::None && Record.position == Record.moveCount)
            ending = agreed_;
        else
            ending = DrawnAfter(Record, Record.position);
    }
    ending_ = ending;
    if (tell && ending != TEnding::None) view_->ShowText(EndingStatus(ending));
    return ending != TEnding::None;
}

void TGameControl::ForgetEnding() {
    agreed_ = TEnding::None;
    ending_ = TEnding::None;
    // The other fields of lastSearch_ may stay stale, since OfferDraw reads them only when made is
    // set.
    lastSearch_.made = false;
}

void TGameControl::ListMovable() {
    Status.SetPossibleStart();
    // A zero in the first entry makes the list empty, which also makes CanResignOrOfferDraw false.
    if (ending_ != TEnding::None) Status.PossibleStart[0] = 0;
}

// Independent of the position on screen: with 40 moves recorded and the tenth shown, ending_ tells
// of the position after 10, this of the one after 40.
TEnding TGameControl::RecordEnding() const {
    if (agreed_ != TEnding::None) return agreed_;
    return DrawnAfter(Record, Record.moveCount);
}

bool TGameControl::CanResignOrOfferDraw() const {
    // At the record's last move only: what comes after the position on screen is not given up.
    // PossibleStart is empty when the side to move cannot move or the game has ended.
    return !Status.Thinking && !Status.SetupMode && Record.position == Record.moveCount &&
           Status.PossibleStart[0] != 0;
}

void TGameControl::Resign() {
    // A second call stops here, because the first one emptied PossibleStart.
    if (!CanResignOrOfferDraw()) return;
    agreed_ = Status.Turn == BLACK ? TEnding::BlackResigned : TEnding::WhiteResigned;
    Changed = true;
    JudgeEnding(true);
    ListMovable();
}

bool TGameControl::OfferDraw() {
    if (!CanResignOrOfferDraw()) return false;
    const TPlayer side = Status.Turn;
    bool accepted = false;
    if (Status.PlayMode == TwoPlayer) {
        accepted = view_->AskDraw(side);
    } else {
        TDrawOffer offer{Status.Board, side};
        // The computer's score counts for the position it moved from to this one.
        if (lastSearch_.made && lastSearch_.turn == Other(side) && Record.position > 0) {
            TPosition searched;
            searched.Set(lastSearch_.board, lastSearch_.turn);
            // The score counts only if the search began exactly one ply before the present
            // position. At position 13 the searched one must equal that after 12 moves; a score
            // left from another line of play is thus ignored.
            offer.searched = SamePosition(searched, PositionAfter(Record, Record.position - 1));
            offer.score = lastSearch_.score;
        }
        accepted = ComputerAcceptsDraw(offer);
    }
    // A refusal leaves agreed_, Changed and PossibleStart alone, so the game goes on and the side
    // may offer again.
    if (!accepted) {
        view_->ShowText(DRAW_DECLINED);
        return false;
    }
    agreed_ = TEnding::Agreed;
    Changed = true;
    JudgeEnding(true);
    ListMovable();
    return true;
}
