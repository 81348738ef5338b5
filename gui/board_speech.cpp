// The position in words for the keyboard's reading keys and the accessible board.
#include "gui/board_speech.h"

#include <algorithm>
#include <vector>

#include "core/move.h"
#include "core/movetext.h"
#include "core/notation.h"
#include "record/game.h"

namespace {

// Walks the public numbers from 1 to 32 and keeps those whose internal square holds exactly this
// code, so men and kings are listed apart. A code found nowhere gives "none", never an empty text.
std::string Squares(const int* board, int code) {
    std::string out;
    // In the order of the public numbers.
    for (int n = 1; n <= 32; n++) {
        if (board[InternalSquare(n)] != code) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(n);
    }
    return out.empty() ? "none" : out;
}

}  // namespace

const char* SideName(TPlayer side) {
    return side == BLACK ? "black" : "white";
}

std::string SquareName(const int* board, int square, bool lifted) {
    std::string name = std::to_string(PublicSquare(square)) + ", ";
    switch (board[square]) {
        case BMAN:
            name += "black man";
            break;
        case BKING:
            name += "black king";
            break;
        case WMAN:
            name += "white man";
            break;
        case WKING:
            name += "white king";
            break;
        // Any other code is read as empty.
        default:
            name += "empty";
            break;
    }
    if (lifted) name += ", lifted";
    return name;
}

std::string PiecesText(const int* board) {
    return "black men: " + Squares(board, BMAN) + "; black kings: " + Squares(board, BKING) +
           "; white men: " + Squares(board, WMAN) + "; white kings: " + Squares(board, WKING);
}

// A move of length 2 is a start and a destination. In a longer one the odd entries are the squares
// captured: 15, 19, 24, 28, 31 has length 5, so entries 1 and 3 give ", captures 19, 28".
std::string MoveSpoken(const int* move) {
    std::string text = FullMoveText(move);
    const int length = MoveLength(move);
    for (int i = 1; i < length; i += 2) {
        if (length == 2) break;
        text += i == 1 ? ", captures " : ", ";
        text += std::to_string(PublicSquare(move[i]));
    }
    return text;
}

std::string MovesText(const TMoveList& moves) {
    if (moves.NumMoves == 0) return "no legal moves";
    // In the order of the squares, as a listener finds them.
    std::vector<const int*> sorted(moves.Moves, moves.Moves + moves.NumMoves);
    // Sorts pointers into the list, which itself stays as generated. Captures with the same start
    // and destination by different paths compare equal, and the stable sort keeps them in the
    // generator's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const int* a, const int* b) {
        if (a[0] != b[0]) return PublicSquare(a[0]) < PublicSquare(b[0]);
        return PublicSquare(MoveDestination(a)) < PublicSquare(MoveDestination(b));
    });
    std::string text = "legal moves: ";
    for (std::size_t i = 0; i < sorted.size(); i++) {
        if (i > 0) text += ", ";
        text += FullMoveText(sorted[i]);
    }
    return text;
}

// The last move is the one that led to the position on screen, not the last one recorded, since
// moves undone stay in the record.
std::string TurnText(const Game& record, TPlayer turn) {
    std::string text = "no move yet";
    if (record.position > 0) {
        const GameNode* node = record.head;
        // The head node holds no move, so position 3 takes three steps to reach the third move.
        // With black as the initial side, 3 is odd and the mover is black.
        for (int i = 0; i < record.position && node->next != nullptr; i++) node = node->next;
        // The sides take turns from the first position's.
        const TPlayer mover =
            record.position % 2 == 1 ? record.initialSide : Other(record.initialSide);
        text = std::string("last move: ") + SideName(mover) + " " + MoveSpoken(node->move);
    }
    return text + "; " + SideName(turn) + " to move";
}
