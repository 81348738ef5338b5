#include "strong/bitmovegen.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace strong {

namespace {

// Squares that can jump along D: an opposing piece next to them with an empty square behind.
template <Direction D>
[[gnu::always_inline]] inline Bitboard CanJump(Bitboard opponents, Bitboard empty) {
    return StepFrom<D>(opponents) & JumpFrom<D>(empty);
}

// Completed captures go to a sink: the list, which numbers routes that take the same pieces
// between the same squares, or a counter.
struct ListSink {
    Move* moves;
    int size;
    int originStart;  // the first move of the piece whose routes are being found
    uint8_t from;

    void Put(const Move& move) {
        if (size < kMaxMoves) moves[size++] = move;
    }
    // Single jumps along D ending on the landing squares.
    template <Direction D>
    void AddSingleJumps(Bitboard landings) {
        while (landings != 0) {
            const int to = PopLowest(landings);
            const int origin = JumpOrigin<D>(to);
            Put(Move{kNeighbours.step[D][origin], uint8_t(origin), uint8_t(to), 0});
        }
    }
    void Begin(int origin) {
        originStart = size;
        from = uint8_t(origin);
    }
    void Add(int to, Bitboard captured) {
        uint8_t route = 0;
        for (int i = originStart; i < size; i++)
            route += uint8_t(moves[i].to == to && moves[i].captured == captured);
        Put(Move{captured, from, uint8_t(to), route});
    }
};

struct CountSink {
    int size;

    template <Direction D>
    void AddSingleJumps(Bitboard landings) {
        size += PopCount(landings);
    }
    void Begin(int) {}
    void Add(int, Bitboard) { size++; }
};

template <Direction D>
[[gnu::always_inline]] inline bool JumpsAlong(int square, Bitboard opponents, Bitboard empty) {
    return (kNeighbours.step[D][square] & opponents) != 0 &&
           (kNeighbours.jump[D][square] & empty) != 0;
}

// The piece of side S on square has a jump.
template <TPlayer S, bool King>
[[gnu::always_inline]] inline bool HasJump(int square, Bitboard opponents, Bitboard empty) {
    bool any = JumpsAlong<kForward[S][0]>(square, opponents, empty) ||
               JumpsAlong<kForward[S][1]>(square, opponents, empty);
    if constexpr (King)
        any = any || JumpsAlong<kBackward[S][0]>(square, opponents, empty) ||
              JumpsAlong<kBackward[S][1]>(square, opponents, empty);
    return any;
}

template <TPlayer S, bool King, class Sink>
void ContinueCapture(Sink& sink, int square, Bitboard opponents, Bitboard empty, Bitboard captured);

// One jump along D, if there is one; a landing square without a further jump ends a route
// there, without a call.
template <TPlayer S, bool King, Direction D, class Sink>
[[gnu::always_inline]] inline void TryJump(Sink& sink, int square, Bitboard opponents,
                                           Bitboard empty, Bitboard captured) {
    const Bitboard over = kNeighbours.step[D][square] & opponents;
    const Bitboard landing = kNeighbours.jump[D][square] & empty;
    if (over == 0 || landing == 0) return;
    const int to = std::countr_zero(landing);
    const Bitboard nextOpponents = opponents ^ over;
    const Bitboard nextEmpty = (empty | Bit(square) | over) ^ landing;
    if (HasJump<S, King>(to, nextOpponents, nextEmpty))
        ContinueCapture<S, King>(sink, to, nextOpponents, nextEmpty, captured | over);
    else
        sink.Add(to, captured | over);
}

// Depth first from the square the piece stands on (it has a jump there), in the core's
// direction order. Jumped pieces leave at once and the squares left behind are free, so a king
// may cross or come back to them; a man keeps its directions to the end, so on the far row it
// stops.
template <TPlayer S, bool King, class Sink>
void ContinueCapture(Sink& sink, int square, Bitboard opponents, Bitboard empty,
                     Bitboard captured) {
    TryJump<S, King, kForward[S][0]>(sink, square, opponents, empty, captured);
    TryJump<S, King, kForward[S][1]>(sink, square, opponents, empty, captured);
    if constexpr (King) {
        TryJump<S, King, kBackward[S][0]>(sink, square, opponents, empty, captured);
        TryJump<S, King, kBackward[S][1]>(sink, square, opponents, empty, captured);
    }
}

// The men's captures along D. A man only jumps forward, so nothing its capture changes (its
// origin, the pieces it took) lies ahead of it: whether it jumps again from a landing square is
// told by the position as it stands. Jumps that end there are taken all at once.
template <TPlayer S, Direction D, class Sink>
[[gnu::always_inline]] inline void MenCaptures(Sink& sink, Bitboard men, Bitboard opponents,
                                               Bitboard empty, Bitboard onwards) {
    const Bitboard landings = Jump<D>(men & CanJump<D>(opponents, empty));
    sink.template AddSingleJumps<D>(landings & ~onwards);
    for (Bitboard longer = landings & onwards; longer != 0;) {
        const int to = PopLowest(longer);
        const int origin = JumpOrigin<D>(to);
        const Bitboard over = kNeighbours.step[D][origin];
        sink.Begin(origin);
        ContinueCapture<S, false>(sink, to, opponents ^ over,
                                  (empty | Bit(origin) | over) ^ Bit(to), over);
    }
}

// Men by direction, then each king depth first; every route of a king comes from one walk,
// so routes taking the same pieces are numbered in the core's order.
template <TPlayer S, class Sink>
[[gnu::always_inline]] inline void GenerateCaptures(const Position& p, Bitboard sources,
                                                    Sink& sink) {
    const Bitboard opponents = p.pieces[Opponent(S)];
    const Bitboard empty = p.Empty();
    const Bitboard men = p.pieces[S] & ~p.kings;
    const Bitboard onwards =
        CanJump<kForward[S][0]>(opponents, empty) | CanJump<kForward[S][1]>(opponents, empty);
    MenCaptures<S, kForward[S][0]>(sink, men, opponents, empty, onwards);
    MenCaptures<S, kForward[S][1]>(sink, men, opponents, empty, onwards);
    for (Bitboard kings = sources & p.kings; kings != 0;) {
        const int s = PopLowest(kings);
        sink.Begin(s);
        ContinueCapture<S, true>(sink, s, opponents, empty, 0);
    }
}

template <TPlayer S>
[[gnu::always_inline]] inline Bitboard CaptureSources(const Position& p) {
    const Bitboard opponents = p.pieces[Opponent(S)];
    const Bitboard empty = p.Empty();
    const Bitboard own = p.pieces[S];
    Bitboard sources = own & (CanJump<kForward[S][0]>(opponents, empty) |
                              CanJump<kForward[S][1]>(opponents, empty));
    const Bitboard ownKings = own & p.kings;
    if (ownKings != 0)
        sources |= ownKings & (CanJump<kBackward[S][0]>(opponents, empty) |
                               CanJump<kBackward[S][1]>(opponents, empty));
    return sources;
}

template <TPlayer S>
[[gnu::always_inline]] inline Bitboard StepSources(const Position& p) {
    const Bitboard empty = p.Empty();
    const Bitboard own = p.pieces[S];
    Bitboard sources = own & (StepFrom<kForward[S][0]>(empty) | StepFrom<kForward[S][1]>(empty));
    const Bitboard ownKings = own & p.kings;
    if (ownKings != 0)
        sources |= ownKings & (StepFrom<kBackward[S][0]>(empty) | StepFrom<kBackward[S][1]>(empty));
    return sources;
}

// The steps along D of the pieces, by destination.
template <Direction D>
[[gnu::always_inline]] inline int PutSteps(Move* out, int n, Bitboard pieces, Bitboard empty) {
    for (Bitboard targets = Step<D>(pieces) & empty; targets != 0;) {
        const int to = PopLowest(targets);
        out[n++] =
            Move{0, uint8_t(std::countr_zero(kNeighbours.step[Opposite(D)][to])), uint8_t(to), 0};
    }
    return n;
}

// A direction at a time: one loop per direction runs faster than one per piece.
template <TPlayer S>
[[gnu::always_inline]] inline int GenerateSteps(const Position& p, Move* out) {
    const Bitboard empty = p.Empty();
    const Bitboard own = p.pieces[S];
    const Bitboard ownKings = own & p.kings;
    int n = PutSteps<kForward[S][0]>(out, 0, own, empty);
    n = PutSteps<kForward[S][1]>(out, n, own, empty);
    if (ownKings != 0) {
        n = PutSteps<kBackward[S][0]>(out, n, ownKings, empty);
        n = PutSteps<kBackward[S][1]>(out, n, ownKings, empty);
    }
    assert(n <= kMaxMoves);
    return n;
}

// Each step is one piece and one direction, so the targets of each direction count apart.
template <TPlayer S>
[[gnu::always_inline]] inline int CountSteps(const Position& p) {
    const Bitboard empty = p.Empty();
    const Bitboard own = p.pieces[S];
    const Bitboard ownKings = own & p.kings;
    const auto pair = [](Bitboard a, Bitboard b) { return PopCount((uint64_t(a) << 32) | b); };
    int n = pair(Step<kForward[S][0]>(own) & empty, Step<kForward[S][1]>(own) & empty);
    if (ownKings != 0)
        n += pair(Step<kBackward[S][0]>(ownKings) & empty, Step<kBackward[S][1]>(ownKings) & empty);
    return n;
}

}  // namespace

template <TPlayer S>
void GenerateMoves(const Position& position, MoveList& list) {
    assert(position.side == S);
    const Bitboard sources = CaptureSources<S>(position);
    if (sources != 0) {
        ListSink sink{list.moves, 0, 0, 0};
        GenerateCaptures<S>(position, sources, sink);
        list.size = sink.size;
    } else {
        list.size = GenerateSteps<S>(position, list.moves);
    }
}

template <TPlayer S>
int CountMoves(const Position& position) {
    assert(position.side == S);
    const Bitboard sources = CaptureSources<S>(position);
    if (sources == 0) return CountSteps<S>(position);
    CountSink sink{0};
    GenerateCaptures<S>(position, sources, sink);
    // As many as the list holds.
    return std::min(sink.size, kMaxMoves);
}

template void GenerateMoves<WHITE>(const Position&, MoveList&);
template void GenerateMoves<BLACK>(const Position&, MoveList&);
template int CountMoves<WHITE>(const Position&);
template int CountMoves<BLACK>(const Position&);

void GenerateMoves(const Position& position, MoveList& list) {
    if (position.side == WHITE)
        GenerateMoves<WHITE>(position, list);
    else
        GenerateMoves<BLACK>(position, list);
}

int CountMoves(const Position& position) {
    return position.side == WHITE ? CountMoves<WHITE>(position) : CountMoves<BLACK>(position);
}

bool HasCapture(const Position& position) {
    return position.side == WHITE ? CaptureSources<WHITE>(position) != 0
                                  : CaptureSources<BLACK>(position) != 0;
}

bool HasMoves(const Position& position) {
    if (position.side == WHITE)
        return (CaptureSources<WHITE>(position) | StepSources<WHITE>(position)) != 0;
    return (CaptureSources<BLACK>(position) | StepSources<BLACK>(position)) != 0;
}

}  // namespace strong
