/*
 * Converts between position text and the board array. Reading takes the side to move, then cuts
 * the rest at each colon and hands each colour's list to a section parser, which consumes it item
 * by item and puts the pieces on a scratch board. The caller's position is assigned only after all
 * checks pass. Writing walks the public squares 1 to 32 once per colour.
 */
#include "core/fen.h"

#include <charconv>

#include "core/movegen.h"
#include "core/notation.h"
#include "core/printable.h"

namespace {

const int MAX_PIECES_PER_SIDE = 12;

const char* ColourName(TPlayer side) {
    return side == WHITE ? "White" : "Black";
}

// Reads a decimal number of up to two digits from the front of text.
bool TakeNumber(std::string_view& text, int& value) {
    size_t n = 0;
    while (n < text.size() && n < 3 && text[n] >= '0' && text[n] <= '9') n++;
    // Up to three digits are counted, so that 123 is refused here and not read as 12 with a 3 left
    // over.
    if (n == 0 || n > 2) return false;
    std::from_chars(text.data(), text.data() + n, value);
    text.remove_prefix(n);
    return true;
}

// One colour's list: items "[K]n" or "[K]a-b" separated by commas; may be empty.
bool ParseSection(std::string_view list, TPlayer side, int* board, int& count, TPieceLimit limit,
                  std::string& error) {
    const std::string colour = ColourName(side);
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        // A trailing comma leaves an empty rest, which would end the loop unnoticed; the empty
        // item in 1,,2 fails in TakeNumber instead.
        if (comma != std::string_view::npos && list.empty()) {
            error = "empty square in " + colour + "'s list";
            return false;
        }
        // Kept whole for the messages, since the parsing below strips the item piece by piece.
        const std::string shown = Printable(item);
        bool king = false;
        if (!item.empty() && item[0] == 'K') {
            king = true;
            item.remove_prefix(1);
        }
        int first = 0, last = 0;
        if (!TakeNumber(item, first)) {
            error = "bad square '" + shown + "' in " + colour + "'s list";
            return false;
        }
        // A lone number is a range of one, so K5 and K5-7 share the loop below; the K applies to
        // the whole range.
        last = first;
        if (!item.empty() && item[0] == '-') {
            item.remove_prefix(1);
            if (!TakeNumber(item, last) || last < first) {
                error = "bad range '" + shown + "' in " + colour + "'s list";
                return false;
            }
        }
        if (!item.empty()) {
            error = "bad square '" + shown + "' in " + colour + "'s list";
            return false;
        }
        for (int n = first; n <= last; n++) {
            const int s = InternalSquare(n);
            if (s == 0) {
                error = "no square " + std::to_string(n) + " on the board";
                return false;
            }
            // Both colours share this board, so the test also catches a square listed for White
            // and again for Black.
            if (board[s] != EMPTY) {
                error = "square " + std::to_string(n) + " given twice";
                return false;
            }
            const int piece =
                king ? (side == WHITE ? WKING : BKING) : (side == WHITE ? WMAN : BMAN);
            if (OnCrowningRow(piece, s)) {
                error = std::string(side == WHITE ? "white" : "black") +
                        " man on its crowning square " + std::to_string(n);
                return false;
            }
            // The count is raised before it is compared, so twelve pass and the thirteenth fails.
            if (++count > MAX_PIECES_PER_SIDE && limit == TPieceLimit::TwelvePerSide) {
                error = "more than 12 pieces of " + colour;
                return false;
            }
            board[s] = piece;
        }
    }
    return true;
}

}  // namespace

inline namespace CORE_FLAVOUR {

void StartPosition(TPosition& position) {
    TMoveGenerator.InitBoard(position.Board);
    position.Turn = BLACK;
}

bool ParseFen(std::string_view text, TPosition& position, std::string& error, TPieceLimit limit) {
    TPosition result;
    ClearBoard(result.Board);

    if (text.empty() || (text[0] != 'B' && text[0] != 'W')) {
        error = "the side to move must be B or W";
        return false;
    }
    result.Turn = text[0] == 'B' ? BLACK : WHITE;
    text.remove_prefix(1);

    bool seen[2] = {false, false};
    int count[2] = {0, 0};
    while (!text.empty()) {
        if (text[0] != ':' || text.size() < 2 || (text[1] != 'W' && text[1] != 'B')) {
            error = "expected :W or :B";
            return false;
        }
        const TPlayer side = text[1] == 'W' ? WHITE : BLACK;
        if (seen[side]) {
            error = std::string("two lists for ") + ColourName(side);
            return false;
        }
        seen[side] = true;
        text.remove_prefix(2);
        const size_t end = text.find(':');
        if (!ParseSection(text.substr(0, end), side, result.Board, count[side], limit, error))
            return false;
        // The colon stays in the text because the loop expects it at the start of each section.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    // Both sections must be present, though either may be empty: B:W:B gives an empty board with
    // Black to move.
    if (!seen[WHITE] || !seen[BLACK]) {
        error = "expected a list for each colour";
        return false;
    }
    position = result;
    return true;
}

std::string FormatFen(const TPosition& position) {
    std::string out(1, position.Turn == BLACK ? 'B' : 'W');
    for (TPlayer side : {WHITE, BLACK}) {
        out += side == WHITE ? ":W" : ":B";
        bool first = true;
        for (int n = 1; n <= 32; n++) {
            const int piece = position.Board[InternalSquare(n)];
            if (!IsPiece(piece) || !BelongsTo(piece, side)) continue;
            if (!first) out += ',';
            first = false;
            if (piece <= 1) out += 'K';
            // Runs are not shortened to a-b: men on 1, 2 and 3 come out as 1,2,3.
            out += std::to_string(n);
        }
    }
    return out;
}

}  // namespace CORE_FLAVOUR
