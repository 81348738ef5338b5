#pragma once

#include <cstdint>

#include "core/board.h"
#include "core/position.h"
#include "strong/bitboard.h"
#include "strong/bitmove.h"
#include "strong/zobrist.h"

namespace strong {

// Other() of the core, for template arguments.
constexpr TPlayer Opponent(TPlayer side) {
    return side == WHITE ? BLACK : WHITE;
}

// What a move cannot give back by itself: which of the captured pieces were kings, whether
// the mover was crowned, and so the key.
struct Undo {
    Bitboard kings;
    uint64_t key;
};

// A position as three sets and the side to move, with its Zobrist key kept up to date by
// every move.
struct Position {
    Bitboard pieces[2];  // by TPlayer
    Bitboard kings;      // of both sides
    TPlayer side;
    uint64_t key;

    // The core's starting position, Black to move.
    static Position Start();
    // From a 55-int board of the rules core; squares without a piece code count as empty.
    static Position FromBoard(const int* board, TPlayer side);
    static Position FromCore(const TPosition& position) {
        return FromBoard(position.Board, position.Turn);
    }
    // Writes every entry of the 55-int board.
    void ToBoard(int* board) const;
    TPosition ToCore() const;

    Bitboard Occupied() const { return pieces[WHITE] | pieces[BLACK]; }
    Bitboard Empty() const { return ~Occupied(); }
    Bitboard Men(TPlayer p) const { return pieces[p] & ~kings; }
    Bitboard Kings(TPlayer p) const { return pieces[p] & kings; }

    // The key computed from scratch; key always equals it.
    uint64_t ComputeKey() const;
    // Disjoint sides, kings among the pieces and the key in step.
    bool IsConsistent() const;

    // The position after a move of the side to move (one the generator listed).
    Position After(const Move& move) const {
        return side == WHITE ? After<WHITE>(move) : After<BLACK>(move);
    }
    // The same in place, giving what Unplay needs to take the move back.
    Undo Play(const Move& move) { return side == WHITE ? Play<WHITE>(move) : Play<BLACK>(move); }
    void Unplay(const Move& move, const Undo& undo) {
        side = Opponent(side);
        pieces[side] ^= Bit(move.from) ^ Bit(move.to);
        pieces[Opponent(side)] ^= move.captured;
        kings = undo.kings;
        key = undo.key;
    }
    // The same for a side known at compile time (side must be it), which keeps the sets in
    // registers.
    template <TPlayer Side>
    Position After(const Move& move) const;
    // The pieces and the side only, the key left as it was: for counting moves, where the key
    // is never read.
    template <TPlayer Side>
    Position PiecesAfter(const Move& move) const;
    template <TPlayer Side>
    Undo Play(const Move& move);

    bool operator==(const Position&) const = default;

  private:
    // What a move changes: each set and the key are XORed with these.
    struct Change {
        Bitboard mover;
        Bitboard kings;
        uint64_t key;
    };
    template <TPlayer Side>
    Change ChangeOf(const Move& move) const;
};

namespace detail {

inline uint64_t CapturedKeys(TPlayer owner, Bitboard captured, Bitboard capturedKings) {
    uint64_t k = 0;
    for (Bitboard set = captured; set != 0;) {
        const int s = PopLowest(set);
        k ^= kZobrist.piece[PieceCode(owner, (capturedKings & Bit(s)) != 0)][s];
    }
    return k;
}

}  // namespace detail

// The mover leaves its square for the other (the same square when a king's capture comes
// round), crowned if a man ends on its far row; the captured pieces leave, kings among them.
template <TPlayer Side>
[[gnu::always_inline]] inline Position::Change Position::ChangeOf(const Move& move) const {
    const Bitboard from = Bit(move.from);
    const Bitboard to = Bit(move.to);
    const bool king = (kings & from) != 0;
    const bool crowned = !king && (to & kCrowningRow[Side]) != 0;
    const Bitboard capturedKings = kings & move.captured;
    Change c;
    c.mover = from ^ to;
    c.kings = capturedKings ^ (king ? from ^ to : 0) ^ (crowned ? to : 0);
    c.key = kZobrist.blackToMove ^ kZobrist.piece[PieceCode(Side, king)][move.from] ^
            kZobrist.piece[PieceCode(Side, king || crowned)][move.to];
    if (move.captured != 0)
        c.key ^= detail::CapturedKeys(Opponent(Side), move.captured, capturedKings);
    return c;
}

template <TPlayer Side>
[[gnu::always_inline]] inline Position Position::After(const Move& move) const {
    const Change c = ChangeOf<Side>(move);
    Position next;
    next.pieces[Side] = pieces[Side] ^ c.mover;
    next.pieces[Opponent(Side)] = pieces[Opponent(Side)] ^ move.captured;
    next.kings = kings ^ c.kings;
    next.side = Opponent(Side);
    next.key = key ^ c.key;
    return next;
}

template <TPlayer Side>
[[gnu::always_inline]] inline Position Position::PiecesAfter(const Move& move) const {
    const Bitboard from = Bit(move.from);
    const Bitboard to = Bit(move.to);
    const bool king = (kings & from) != 0;
    Position next;
    next.pieces[Side] = pieces[Side] ^ from ^ to;
    next.pieces[Opponent(Side)] = pieces[Opponent(Side)] ^ move.captured;
    // The captured kings leave, the mover's king moves and a man on the far row is crowned.
    const Bitboard kept = kings & ~move.captured & ~from;
    next.kings = kept | (king || (to & kCrowningRow[Side]) != 0 ? to : 0);
    next.side = Opponent(Side);
    next.key = key;
    return next;
}

template <TPlayer Side>
[[gnu::always_inline]] inline Undo Position::Play(const Move& move) {
    const Undo undo{kings, key};
    const Change c = ChangeOf<Side>(move);
    pieces[Side] ^= c.mover;
    pieces[Opponent(Side)] ^= move.captured;
    kings ^= c.kings;
    side = Opponent(Side);
    key ^= c.key;
    return undo;
}

}  // namespace strong
