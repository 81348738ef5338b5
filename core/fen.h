#pragma once

#include <string>
#include <string_view>

#include "core/board.h"
#include "core/flavour.h"
#include "core/notation.h"
#include "core/position.h"

inline namespace CORE_FLAVOUR {

// The starting position, Black to move.
void StartPosition(TPosition& position);

// Reads the portable draughts position text, e.g. "B:W21,22,K23:B1,2,3": the side to move,
// then a section per colour listing its pieces by public square, K before a king, a-b for a
// run of squares. On failure returns false, leaves position as it was and says why in error.
// A game never has more than 12 pieces a side; a set-up position (Any) may, but never a man
// on the row where it would have been crowned.
enum class TPieceLimit { TwelvePerSide, Any };
bool ParseFen(std::string_view text, TPosition& position, std::string& error,
              TPieceLimit limit = TPieceLimit::TwelvePerSide);

// The same notation, White's pieces first, squares in increasing order.
std::string FormatFen(const TPosition& position);

}  // namespace CORE_FLAVOUR
