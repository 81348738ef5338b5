/*
 * Reads and writes moves as text and finds the list move a text names. MatchMove parses first,
 * then looks for a move with the same origin and landings, and only for a two-square capture falls
 * back to comparing first and last squares. Text carries public numbers 1 to 32, move lists
 * internal squares.
 */
#include "core/movetext.h"

#include <charconv>

#include "core/notation.h"

inline namespace CORE_FLAVOUR {

bool ParseMoveText(std::string_view text, TParsedMove& parsed) {
    parsed.count = 0;
    parsed.capture = false;
    char separator = 0;
    while (true) {
        size_t n = 0;
        while (n < text.size() && n < 3 && text[n] >= '0' && text[n] <= '9') n++;
        // Three digits are enough to refuse a number as too long, and a full array is refused
        // before another square is stored. No digits also covers a trailing separator: after "11-"
        // the loop returns here with empty text.
        if (n == 0 || n > 2 || parsed.count == MAX_TEXT_SQUARES) return false;
        int number = 0;
        std::from_chars(text.data(), text.data() + n, number);
        const int square = InternalSquare(number);
        if (square == 0) return false;
        parsed.squares[parsed.count++] = square;
        text.remove_prefix(n);
        if (text.empty()) break;
        const char c = text[0];
        if ((c != '-' && c != 'x') || (separator != 0 && c != separator)) return false;
        separator = c;
        text.remove_prefix(1);
    }
    // A lone number leaves separator at 0, so it counts as a step and fails the length test below.
    parsed.capture = separator == 'x';
    // A step has exactly two squares.
    return parsed.count >= 2 && (parsed.capture || parsed.count == 2);
}

}  // namespace CORE_FLAVOUR

namespace {

// Origin and every landing square, in order.
bool SameLandings(const TParsedMove& parsed, const int* move, int length) {
    if (length == 2)
        return parsed.count == 2 && move[0] == parsed.squares[0] && move[1] == parsed.squares[1];
    // Landings stand at the even indices, after the captured squares: 22x15x8 is stored as five
    // entries, so count must be 1 + 4 / 2 = 3 and entries 0, 2 and 4 are compared.
    if (parsed.count != 1 + (length - 1) / 2 || move[0] != parsed.squares[0]) return false;
    for (int k = 1; k < parsed.count; k++)
        if (move[2 * k] != parsed.squares[k]) return false;
    return true;
}

}  // namespace

inline namespace CORE_FLAVOUR {

std::string FullMoveText(const int* move) {
    const int length = MoveLength(move);
    std::string out = std::to_string(PublicSquare(move[0]));
    if (length == 2) return out + '-' + std::to_string(PublicSquare(move[1]));
    for (int i = 2; i < length; i += 2) out += 'x' + std::to_string(PublicSquare(move[i]));
    return out;
}

TMoveMatch MatchMove(std::string_view text, const TMoveList& list, int** move, int* matches) {
    TParsedMove parsed;
    if (!ParseMoveText(text, parsed)) return TMoveMatch::Malformed;
    for (int i = 0; i < list.NumMoves; i++) {
        const int length = MoveLength(list.Moves[i]);
        if (parsed.capture == (length > 2) && SameLandings(parsed, list.Moves[i], length)) {
            *move = list.Moves[i];
            return TMoveMatch::Found;
        }
    }
    if (!parsed.capture || parsed.count != 2) return TMoveMatch::Illegal;
    // Short capture text: first and last square.
    int found = -1;
    int count = 0;
    for (int i = 0; i < list.NumMoves; i++) {
        const int* m = list.Moves[i];
        const int length = MoveLength(m);
        if (length > 2 && m[0] == parsed.squares[0] && m[length - 1] == parsed.squares[1]) {
            if (found < 0) found = i;
            count++;
        }
    }
    if (found < 0) return TMoveMatch::Illegal;
    if (matches != nullptr) *matches = count;
    if (count > 1) return TMoveMatch::Ambiguous;
    *move = list.Moves[found];
    return TMoveMatch::Found;
}

}  // namespace CORE_FLAVOUR
