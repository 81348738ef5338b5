#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "core/position.h"
#include "record/pdn.h"

class Game;

// How the game quorl shows has ended, beyond a side left without a move (which the computer's
// game-over test and the PDN writer see from the position itself).
enum class TEnding {
    None,
    Repetition,  // the same position with the same side to move for the third time
    FortyMoves,  // forty moves by each side without a capture or a man's move
    Databases,   // only kings left, and the databases call it a draw
    Agreed,      // a draw offered and accepted
    BlackResigned,
    WhiteResigned,
};

bool IsDraw(TEnding ending);

// The status line: "drawn: repetition", "drawn: forty moves", "drawn: databases",
// "drawn: agreed", "White wins: Black resigns", "Black wins: White resigns"; empty for None.
const char* EndingStatus(TEnding ending);
// The status line of a draw offer declined.
inline constexpr char DRAW_DECLINED[] = "draw declined";

// What a screen reader says for a status line of the end of a game (one of EndingStatus's, or
// "draw declined"); empty for any other line.
std::string EndingSpoken(const char* status);

// The tags that tell it in a PDN file, Result ("1/2-1/2", "1-0", "0-1") and Termination;
// none for None.
std::vector<TPdnTag> EndingTags(TEnding ending);

// The tags with Result and Termination those of the end (in place, or added after the rest);
// unchanged for None.
std::vector<TPdnTag> WithEnding(std::vector<TPdnTag> tags, TEnding ending);

// The draw of the rules or the databases at the position after the first `plies` moves of the
// record (all of them when plies is -1); None when the game goes on there.
TEnding DrawnAfter(const Game& record, int plies = -1);

// The position after the first plies moves of the record, found without moving through it, so
// that the thinking thread may look while the window reads the record.
TPosition PositionAfter(const Game& record, int plies);

// Only kings on the board, and the databases call the position a draw.
bool DatabasesDraw(const int* board, TPlayer turn);

// What the computer knows of the position it was offered a draw in: the score of its last
// search, when that search was of the position before the one offered in (so that the
// computer has just moved), and the databases.
struct TDrawOffer {
    const int* board;  // the position offered in, the offering side to move
    TPlayer offering;
    bool searched = false;  // a search of the position before
    int score = 0;          // that search's score, for the computer
};

// The computer accepts when nothing it knows says it is better than drawn: the databases, when
// they hold the position, do not give it a win, and its score is not above 0. Knowing neither,
// it declines.
bool ComputerAcceptsDraw(const TDrawOffer& offer);
