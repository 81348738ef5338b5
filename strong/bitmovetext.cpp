/*
 * Turns compact moves into the core's square lists and into text, and matches either form back to
 * an entry of a generated list. A capture keeps just its end squares, the pieces it takes and a
 * route number, so the squares between are recovered by walking the piece's jumps again on the
 * position before the move. That walk must try directions in the order the generator uses, since a
 * route number is a count of equal routes met earlier. Steps need no walk and are checked against
 * the neighbour tables.
 */
#include "strong/bitmovetext.h"

#include <bit>

#include "core/movegen.h"

namespace strong {

namespace {

// No route jumps more pieces than a side can have.
constexpr int kMaxJumps = kSquares;

// One capture route: the squares landed on (the origin first) and the squares jumped.
struct Route {
    int jumps;
    // One entry more than over, for the origin: jump k goes from landing[k] over over[k] to
    // landing[k + 1]. Entries past jumps are leftovers.
    uint8_t landing[kMaxJumps + 1];
    uint8_t over[kMaxJumps];
};

// Walks the completed capture routes of the piece on one square in the core's direction order,
// the order routes are numbered in, calling visit(route, to, captured) for each until it
// returns true.
template <class Visit>
class RouteWalk {
  public:
    // The whole walk runs inside the constructor, so the reference to visit need not outlive it.
    // done_ is set before Continue, which reads it.
    RouteWalk(const Position& p, int from, Visit& visit)
        : side_(p.side), king_((p.kings & Bit(from)) != 0), visit_(visit) {
        route_.jumps = 0;
        route_.landing[0] = uint8_t(from);
        done_ = false;
        Continue(from, p.pieces[Other(p.side)], p.Empty(), 0);
    }
    bool Done() const { return done_; }

  private:
    // Depth first. The boards are passed by value, so backing out of a jump needs no repair of
    // them, and each jump removes an opponent, which bounds the depth.
    void Continue(int square, Bitboard opponents, Bitboard empty, Bitboard captured) {
        const Direction dirs[4] = {kForward[side_][0], kForward[side_][1], kBackward[side_][0],
                                   kBackward[side_][1]};
        bool extended = false;
        for (int k = 0; k < (king_ ? 4 : 2) && !done_; k++) {
            const Bitboard over = kNeighbours.step[dirs[k]][square] & opponents;
            const Bitboard landing = kNeighbours.jump[dirs[k]][square] & empty;
            if (over == 0 || landing == 0) continue;
            // Set as soon as a jump exists: a capture must go on while it can, so stopping on this
            // square is not a complete route.
            extended = true;
            const int n = route_.jumps++;
            route_.over[n] = uint8_t(std::countr_zero(over));
            route_.landing[n + 1] = uint8_t(std::countr_zero(landing));
            Continue(route_.landing[n + 1], opponents ^ over,
                     (empty | Bit(square) | over) ^ landing, captured | over);
            // Drops the last jump; its over and landing entries are overwritten by the next
            // direction tried.
            route_.jumps--;
        }
        // The test on captured keeps a piece that has no jump at all from being reported as a
        // route of zero jumps.
        if (!extended && captured != 0 && !done_) done_ = visit_(route_, square, captured);
    }

    TPlayer side_;
    bool king_;
    Visit& visit_;
    Route route_;
    bool done_;
};

template <class Visit>
bool WalkRoutes(const Position& p, int from, Visit visit) {
    return RouteWalk<Visit>(p, from, visit).Done();
}

// Checked before a square is used as a table index or in Bit.
bool OnTheBoard(const Move& move) {
    return move.from < kSquares && move.to < kSquares;
}

// The route the move takes: the route-th of those between its squares taking its pieces.
bool FindRoute(const Position& p, const Move& move, Route* out) {
    if (!OnTheBoard(move) || (p.pieces[p.side] & Bit(move.from)) == 0) return false;
    int skip = move.route;
    return WalkRoutes(p, move.from, [&](const Route& route, int to, Bitboard captured) {
        // skip goes down only on a route that matches in both squares and pieces, because || stops
        // at the first true test. With route 2, two matches are passed over (skip 2, then 1) and
        // the third, at skip 0, is copied.
        if (to != move.to || captured != move.captured || skip-- > 0) return false;
        *out = route;
        return true;
    });
}

bool IsStep(const Position& p, const Move& move) {
    if (!OnTheBoard(move) || move.captured != 0) return false;
    const Bitboard from = Bit(move.from);
    if ((p.pieces[p.side] & from) == 0) return false;
    const Bitboard steps = kNeighbours.forward[p.side][move.from] |
                           (p.kings & from ? kNeighbours.backward[p.side][move.from] : 0);
    return (steps & p.Empty() & Bit(move.to)) != 0;
}

// The core's reading of a move's text, its squares turned into the bitboards' numbering.
struct ParsedText {
    int squares[MAX_TEXT_SQUARES];  // origin, then the landing squares
    int count;
    bool capture;
};

bool ParseText(std::string_view text, ParsedText& parsed) {
    TParsedMove core;
    if (!ParseMoveText(text, core)) return false;
    for (int i = 0; i < core.count; i++) parsed.squares[i] = SquareOfInternal(core.squares[i]);
    parsed.count = core.count;
    parsed.capture = core.capture;
    return true;
}

// The step branch ignores the text's separator, so the caller compares parsed.capture first. A
// capture has one square more than jumps: 22x15x8 has three squares for two jumps.
bool SameLandings(const Position& p, const Move& move, const ParsedText& parsed) {
    if (!move.IsCapture())
        return parsed.count == 2 && parsed.squares[0] == move.from && parsed.squares[1] == move.to;
    Route route;
    if (!FindRoute(p, move, &route) || parsed.count != route.jumps + 1) return false;
    for (int k = 0; k < parsed.count; k++)
        if (parsed.squares[k] != route.landing[k]) return false;
    return true;
}

}  // namespace

int CoreMove(const Position& position, const Move& move, int* out, int capacity) {
    // Written before capacity is looked at, so out needs room for one entry even when the answer
    // is 0.
    out[0] = 0;
    if (!move.IsCapture()) {
        if (!IsStep(position, move) || capacity < 3) return 0;
        out[0] = InternalSquareOf(move.from);
        out[1] = InternalSquareOf(move.to);
        out[2] = 0;
        return 2;
    }
    Route route;
    // The origin, two entries per jump and the closing 0: a double jump needs a capacity of 6 and
    // returns 5.
    if (!FindRoute(position, move, &route) || capacity < 2 * route.jumps + 2) return 0;
    int n = 0;
    out[n++] = InternalSquareOf(route.landing[0]);
    for (int k = 0; k < route.jumps; k++) {
        out[n++] = InternalSquareOf(route.over[k]);
        out[n++] = InternalSquareOf(route.landing[k + 1]);
    }
    out[n] = 0;
    return n;
}

std::string MoveText(const Position& position, const Move& move) {
    if (!move.IsCapture()) return IsStep(position, move) ? ShortMoveText(move) : std::string();
    Route route;
    if (!FindRoute(position, move, &route)) return std::string();
    std::string text = std::to_string(PublicNumberOf(route.landing[0]));
    for (int k = 1; k <= route.jumps; k++)
        text += 'x' + std::to_string(PublicNumberOf(route.landing[k]));
    return text;
}

std::string ShortMoveText(const Move& move) {
    return std::to_string(PublicNumberOf(move.from)) + (move.IsCapture() ? 'x' : '-') +
           std::to_string(PublicNumberOf(move.to));
}

bool FindCoreMove(const Position& position, const MoveList& list, const int* coreMove, Move* out) {
    // The bound is tested before each read, so a list without its 0 is given up after 2 *
    // kMaxJumps + 2 entries, a length rejected below.
    int length = 0;
    while (length <= 2 * kMaxJumps + 1 && coreMove[length] != 0) length++;
    // A step, or an origin and two squares per jump.
    if (length < 2 || (length > 2 && length % 2 == 0) || length > 2 * kMaxJumps + 1) return false;
    int squares[2 * kMaxJumps + 1];
    for (int i = 0; i < length; i++) {
        squares[i] = SquareOfInternal(coreMove[i]);
        // Must come before the narrowing to uint8_t and the use of Bit, which would hide or misuse
        // a negative square.
        if (squares[i] < 0) return false;
    }
    Move wanted{0, uint8_t(squares[0]), uint8_t(squares[length - 1]), 0};
    if (length > 2) {
        // Odd entries are the jumped squares: of five entries, 1 and 3 are taken, 2 and 4 are
        // landings.
        for (int i = 1; i < length; i += 2) wanted.captured |= Bit(squares[i]);
        // Which of the routes between these squares taking these pieces the core move is.
        int index = 0;
        const bool found =
            WalkRoutes(position, wanted.from, [&](const Route& route, int to, Bitboard captured) {
                if (to != wanted.to || captured != wanted.captured) return false;
                // Equal lengths first, so the loop never reads squares beyond those filled in.
                bool same = 2 * route.jumps + 1 == length;
                for (int k = 0; same && k < route.jumps; k++)
                    same = route.over[k] == squares[2 * k + 1] &&
                           route.landing[k + 1] == squares[2 * k + 2];
                if (same) return true;
                index++;
                return false;
            });
        if (!found) return false;
        // Equality covers the route number too, so this picks the same entry that ListSink::Add
        // numbered, wherever it stands in the list.
        wanted.route = uint8_t(index);
    }
    for (const Move& move : list) {
        if (move == wanted) {
            *out = move;
            return true;
        }
    }
    return false;
}

// Two passes: the full text first, then the short form of a capture. So 15x24 means the single
// jump if there is one, even when a longer route joins the same squares. matches is written only
// when the second pass finds something, and move only on Found.
TMoveMatch MatchMoveText(std::string_view text, const Position& position, const MoveList& list,
                         Move* move, int* matches) {
    ParsedText parsed;
    if (!ParseText(text, parsed)) return TMoveMatch::Malformed;
    for (const Move& candidate : list) {
        if (parsed.capture == candidate.IsCapture() && SameLandings(position, candidate, parsed)) {
            *move = candidate;
            return TMoveMatch::Found;
        }
    }
    if (!parsed.capture || parsed.count != 2) return TMoveMatch::Illegal;
    // Short capture text: first and last square.
    const Move* found = nullptr;
    int count = 0;
    for (const Move& candidate : list) {
        if (candidate.IsCapture() && candidate.from == parsed.squares[0] &&
            candidate.to == parsed.squares[1]) {
            if (found == nullptr) found = &candidate;
            // Routes that differ just in their middle squares count separately, so two ways from
            // 22 to 8 make 22x8 ambiguous with a count of 2.
            count++;
        }
    }
    if (found == nullptr) return TMoveMatch::Illegal;
    if (matches != nullptr) *matches = count;
    if (count > 1) return TMoveMatch::Ambiguous;
    *move = *found;
    return TMoveMatch::Found;
}

}  // namespace strong
