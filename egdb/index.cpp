/*
 * Numbers the positions of a slice from 0 upwards without gaps, and turns such numbers back into
 * positions. A slice fixes the men and kings of each side and the row its foremost man has
 * reached. The number nests the choices: the mover's men, the other's men on the squares left,
 * then the kings of each side on what remains. Each choice is ranked by binomials, and menOffset
 * keeps running totals because the second count depends on the first. Positions are seen from the
 * side to move, whose men advance towards square 0. Index and Position have to stay exact
 * inverses.
 */
#include "egdb/index.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "core/move.h"

namespace {

// Pascal's triangle, worked out at compile time: c[5][2] = c[4][1] + c[4][2] = 4 + 6 = 10. Entries
// with k above n stay 0, which Uncolex and ColexBits rely on, as they read the table without the
// checks of C.
struct TBinomials {
    uint64_t c[33][33] = {};
    constexpr TBinomials() {
        for (int n = 0; n <= 32; n++) {
            c[n][0] = 1;
            for (int k = 1; k <= n; k++) c[n][k] = c[n - 1][k - 1] + (k <= n - 1 ? c[n - 1][k] : 0);
        }
    }
};
constexpr TBinomials Binomials;

inline uint64_t C(int n, int k) {
    // The zero is used, not just a guard: at rank 0 the callers subtract C(0, k), and nothing must
    // come off.
    if (k < 0 || n < 0 || k > n) return 0;
    return Binomials.c[n][k];
}

// Place of a mover's man in its order of advance: the crowning row's neighbour comes last.
inline int MoverManOrder(int square) {
    // Square 5, in row 1, gets 4 * 6 + 1 = 25; square 30, in row 7, gets 2.
    return 4 * (7 - square / 4) + square % 4;
}
// The same formula, since turning the rows over twice restores them: order 25 gives square 5
// again.
inline int MoverManSquare(int order) {
    return 4 * (7 - order / 4) + order % 4;
}

// Insertion: the lists hold a few pieces at most.
void Sort(int* values, int n) {
    for (int i = 1; i < n; i++) {
        const int v = values[i];
        int j = i;
        for (; j > 0 && values[j - 1] > v; j--) values[j] = values[j - 1];
        values[j] = v;
    }
}

// Colex rank of an ascending combination.
uint64_t Colex(const int* c, int n) {
    // {1, 3, 4} has rank C(1,1) + C(3,2) + C(4,3) = 1 + 3 + 4 = 8. Sets drawn from the first m
    // elements take exactly the ranks below C(m, n); the slice code subtracts such a binomial to
    // drop the sets that do not reach the leading row.
    uint64_t rank = 0;
    for (int k = 0; k < n; k++) rank += C(c[k], k + 1);
    return rank;
}

// The ascending combination of n elements with the given colex rank: each element the largest
// whose binomial fits in what is left, found by halving; the last is what is left.
void Uncolex(uint64_t rank, int n, int* c) {
    // Rank 8 of 3 elements: C(4,3) = 4 fits and C(5,3) = 10 does not, so the top is 4 and 4 is
    // left; C(3,2) = 3 fits, leaving 1, and the set is {1, 3, 4}. Each element bounds the next
    // through hi, so the result ascends.
    int hi = 31;
    for (int k = n; k >= 1; k--) {
        if (k == 1) {
            c[0] = int(rank);
            return;
        }
        int lo = k - 1;
        while (lo < hi) {
            // Rounded up, so that lo = mid moves on even when hi is lo + 1; rounded down, the loop
            // would not end there.
            const int mid = (lo + hi + 1) / 2;
            if (Binomials.c[mid][k] <= rank)
                lo = mid;
            else
                hi = mid - 1;
        }
        rank -= Binomials.c[lo][k];
        c[k - 1] = lo;
        hi = lo - 1;
    }
}

// Squeezes ascending values past the ascending taken values below them.
void Squeeze(int* values, int n, const int* taken, int takenCount) {
    for (int i = 0; i < n; i++) {
        // Counted in full before the value changes, so taken may come in any order here, and Index
        // does pass kings after men. 5 and 9 past taken 2 and 7 become 4 and 7.
        int below = 0;
        for (int j = 0; j < takenCount; j++)
            if (taken[j] < values[i]) below++;
        values[i] -= below;
    }
}

// Undoes Squeeze, and here taken must ascend, because each step up can bring the value onto the
// next taken one. With taken 2 and 7, 7 goes to 8 and then 9; with 7 before 2, a 6 would end on
// the taken 7.
void Unsqueeze(int* values, int n, const int* taken, int takenCount) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j < takenCount; j++)
            if (taken[j] <= values[i]) values[i]++;
}

// Colex rank of the set bits, each bit's number its element.
inline uint64_t ColexBits(uint32_t bits) {
    // The lowest bit comes out first, so the elements ascend without a sort: bits 1, 3 and 4 give
    // 8, as in Colex.
    uint64_t rank = 0;
    for (int k = 1; bits; k++, bits &= bits - 1) rank += Binomials.c[__builtin_ctz(bits)][k];
    return rank;
}

// Each set bit moved down past the taken bits below it.
inline uint32_t SqueezeBits(uint32_t bits, uint32_t taken) {
    // The bits must not overlap taken, or two could merge: with 2 taken, bits 2 and 3 would both
    // land on 2.
    uint32_t out = 0;
    for (; bits; bits &= bits - 1) {
        const int s = __builtin_ctz(bits);
        out |= 1u << (s - __builtin_popcount(taken & ((1u << s) - 1)));
    }
    return out;
}

// Rows in the opposite order, squares within a row kept: a mover's man's order of advance.
inline uint32_t ReverseRows(uint32_t x) {
    // Swaps halves, bytes and then groups of four bits, so bit s lands where MoverManOrder puts
    // square s: bit 5 on 25.
    x = (x >> 16) | (x << 16);
    x = ((x >> 8) & 0x00ff00ffu) | ((x & 0x00ff00ffu) << 8);
    return ((x >> 4) & 0x0f0f0f0fu) | ((x & 0x0f0f0f0fu) << 4);
}

// Turns each row over as well, so that bit s lands on 31 - s, the board seen from the other side:
// bit 5 goes to 25 and then to 26.
inline uint32_t Reverse(uint32_t x) {
    x = ReverseRows(x);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    return ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
}

}  // namespace

TEgdbSteps::TEgdbSteps() {
    // The order counts: the first two steps lead towards square 0, and EgdbHasCapture lets men use
    // just those.
    const int offsets[4] = {-5, -4, 4, 5};
    for (int s = 0; s < 32; s++)
        for (int d = 0; d < 4; d++) {
            const int t = EgdbInternal(s) + offsets[d];
            to[s][d] = int8_t(t >= 0 && t < BOARD_SIZE ? EgdbSquare(t) : -1);
        }
}
const TEgdbSteps EgdbSteps;

bool EgdbHasCapture(const TEgdbBits& b) {
    const uint32_t other = b.otherMen | b.otherKings;
    const uint32_t occupied = other | b.moverMen | b.moverKings;
    // Men jump towards square 0 only, kings every way.
    auto jumps = [&](uint32_t pieces, int directions) {
        for (; pieces; pieces &= pieces - 1) {
            const int s = __builtin_ctz(pieces);
            for (int d = 0; d < directions; d++) {
                const int t = EgdbSteps.to[s][d];
                // One jump settles the question, as a longer capture begins with one: an enemy
                // next to the piece and an empty square behind it in the same direction.
                if (t < 0 || !((other >> t) & 1)) continue;
                const int u = EgdbSteps.to[t][d];
                if (u >= 0 && !((occupied >> u) & 1)) return true;
            }
        }
        return false;
    };
    return jumps(b.moverMen, 2) || jumps(b.moverKings, 4);
}

TEgdbPosition EgdbPositionOf(const TEgdbBits& b) {
    TEgdbPosition p;
    p.key = EgdbKeyOf(b);
    int n = 0;
    // Bits are taken from the lowest up, so each list comes out ascending.
    for (uint32_t x = b.moverMen; x; x &= x - 1) p.moverMen[n++] = __builtin_ctz(x);
    n = 0;
    for (uint32_t x = b.moverKings; x; x &= x - 1) p.moverKings[n++] = __builtin_ctz(x);
    n = 0;
    for (uint32_t x = b.otherMen; x; x &= x - 1) p.otherMen[n++] = __builtin_ctz(x);
    n = 0;
    for (uint32_t x = b.otherKings; x; x &= x - 1) p.otherKings[n++] = __builtin_ctz(x);
    return p;
}

TEgdbBits EgdbBitsOf(const TEgdbPosition& p) {
    TEgdbBits b;
    for (int k = 0; k < p.key.moverMen; k++) b.moverMen |= 1u << p.moverMen[k];
    for (int k = 0; k < p.key.moverKings; k++) b.moverKings |= 1u << p.moverKings[k];
    for (int k = 0; k < p.key.otherMen; k++) b.otherMen |= 1u << p.otherMen[k];
    for (int k = 0; k < p.key.otherKings; k++) b.otherKings |= 1u << p.otherKings[k];
    return b;
}

EGDB_COUNTS_BITS TSliceKey EgdbKeyOf(const TEgdbBits& b) {
    TSliceKey key;
    key.moverMen = __builtin_popcount(b.moverMen);
    key.moverKings = __builtin_popcount(b.moverKings);
    key.otherMen = __builtin_popcount(b.otherMen);
    key.otherKings = __builtin_popcount(b.otherKings);
    // The mover's men advance towards square 0, the other's towards 31.
    if (b.moverMen) key.moverRank = 7 - __builtin_ctz(b.moverMen) / 4;
    // The test is needed, since __builtin_clz has no defined result for 0. A foremost man on 13
    // gives row 13 / 4 = 3.
    if (b.otherMen) key.otherRank = (31 - __builtin_clz(b.otherMen)) / 4;
    return key;
}

// The sides trade places and the board turns with them, so the new mover's men again advance
// towards square 0. Swapping twice gives the position back.
TEgdbBits EgdbSwapped(const TEgdbBits& b) {
    return {Reverse(b.otherMen), Reverse(b.otherKings), Reverse(b.moverMen), Reverse(b.moverKings)};
}

uint64_t EgdbBinomial(int n, int k) {
    return C(n, k);
}

int EgdbSquare(int internal) {
    if (!IsPlayableSquare(internal)) return -1;
    // The division skips one internal number after every eight squares: 17 gives 7 and 19 gives 9
    // - 1 = 8. 18 would give 8 too, so the test above has to turn it away.
    return internal - 10 - (internal - 10) / 9;
}

void TSliceKey::FileName(char* out, int size) const {
    auto rank = [](int r) { return r == EGDB_NO_MEN ? '-' : char('0' + r); };
    // A man and a king against two kings, with the man at rank 3, make "db1102-3-".
    std::snprintf(out, size_t(size), "db%d%d%d%d-%c%c", moverMen, moverKings, otherMen, otherKings,
                  rank(moverRank), rank(otherRank));
}

std::vector<TSliceKey> EgdbSlices(int pieces) {
    std::vector<TSliceKey> slices;
    for (int mm = 0; mm <= pieces; mm++)
        for (int mk = 0; mm + mk <= pieces; mk++)
            for (int om = 0; mm + mk + om <= pieces; om++) {
                const int ok = pieces - mm - mk - om;
                // Ranks stop at 6, since row 7 would crown the man; a side without men goes round
                // once with EGDB_NO_MEN.
                for (int rm = mm ? 0 : EGDB_NO_MEN; rm <= (mm ? 6 : EGDB_NO_MEN); rm++)
                    for (int ro = om ? 0 : EGDB_NO_MEN; ro <= (om ? 6 : EGDB_NO_MEN); ro++) {
                        const TSliceKey key{mm, mk, om, ok, rm, ro};
                        // Some keys hold no position: five men cannot all stand at rank 0, which
                        // has four squares.
                        if (TSliceIndex(key).Size() > 0) slices.push_back(key);
                    }
            }
    return slices;
}

bool EgdbBitsFromBoard(const int* board, TPlayer player, TEgdbBits& bits) {
    uint32_t sets[4] = {0, 0, 0, 0};  // white kings, black kings, white men, black men
    int pieces = 0;
    for (int sq = 0; sq < 32; sq++) {
        const int code = board[EgdbInternal(sq)];
        if (!IsPiece(code)) continue;
        if (++pieces > EGDB_MAX_PIECES) return false;
        sets[code] |= 1u << sq;
    }
    // A man on its crowning row is no position: Black's crown on squares 0-3, White's on 28-31.
    if ((sets[BMAN] & 0xfu) || (sets[WMAN] & 0xf0000000u)) return false;
    if (player == BLACK) {
        bits = {sets[BMAN], sets[BKING], sets[WMAN], sets[WKING]};
    } else {
        // White to move: the board turned, so that the mover's men advance towards square 0.
        bits = EgdbSwapped({sets[BMAN], sets[BKING], sets[WMAN], sets[WKING]});
    }
    return true;
}

bool EgdbFromBoard(const int* board, TPlayer player, TEgdbPosition& position) {
    // The list form of EgdbBitsFromBoard, with the same limits on pieces and crowning rows. After
    // false the position is left partly filled.
    TSliceKey& key = position.key;
    key = TSliceKey{};
    int moverRank = -1, otherRank = -1;
    for (int s = 10; s <= 44; s++) {
        const int code = board[s];
        if (!IsPiece(code)) continue;
        int square = EgdbSquare(s);
        const bool mover = BelongsTo(code, player);
        // The same turn as Reverse. The lists then run downwards for White, which Index allows
        // because it sorts copies.
        if (player == WHITE) square = 31 - square;
        // Tested before the piece is added, so the lists together never hold more than
        // EGDB_MAX_PIECES.
        if (key.Pieces() == EGDB_MAX_PIECES) return false;
        if (code <= 1) {
            if (mover)
                position.moverKings[key.moverKings++] = square;
            else
                position.otherKings[key.otherKings++] = square;
        } else if (mover) {
            if (square < 4) return false;
            position.moverMen[key.moverMen++] = square;
            moverRank = std::max(moverRank, 7 - square / 4);
        } else {
            if (square >= 28) return false;
            position.otherMen[key.otherMen++] = square;
            otherRank = std::max(otherRank, square / 4);
        }
    }
    key.moverRank = moverRank < 0 ? EGDB_NO_MEN : moverRank;
    key.otherRank = otherRank < 0 ? EGDB_NO_MEN : otherRank;
    return true;
}

void EgdbToBoard(const TEgdbPosition& position, int* board) {
    // The border goes down first and the 32 squares are cleared out of it. The mover is always set
    // up as Black, so reading the board back for BLACK gives the same position.
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
    for (int i = 0; i < 32; i++) board[EgdbInternal(i)] = EMPTY;
    const TSliceKey& key = position.key;
    for (int i = 0; i < key.moverMen; i++) board[EgdbInternal(position.moverMen[i])] = BMAN;
    for (int i = 0; i < key.moverKings; i++) board[EgdbInternal(position.moverKings[i])] = BKING;
    for (int i = 0; i < key.otherMen; i++) board[EgdbInternal(position.otherMen[i])] = WMAN;
    for (int i = 0; i < key.otherKings; i++) board[EgdbInternal(position.otherKings[i])] = WKING;
}

TSliceIndex::TSliceIndex(const TSliceKey& sliceKey) : key(sliceKey), size(0) {
    const int free = 32 - key.moverMen - key.otherMen;
    moverKingsCount = C(free, key.moverKings);
    kingsCount = moverKingsCount * C(free - key.moverKings, key.otherKings);

    uint64_t moverConfigs = 1;
    // Sets within the first rows up to the leading one, less those that do not reach it. At rank 1
    // one man has C(8,1) - C(4,1) = 4 places, squares 24 to 27. Against one man at rank 6, which
    // shares that row, each leaves 3, so without kings the slice has 12 positions.
    if (key.moverMen > 0)
        moverConfigs = C(4 * key.moverRank + 4, key.moverMen) - C(4 * key.moverRank, key.moverMen);
    // Entry i is the first number of mover placement i, and the extra last entry is the total;
    // without any placement it is the 0 set below.
    menOffset.resize(size_t(moverConfigs) + 1);
    menOffset[0] = 0;
    int orders[EGDB_MAX_PIECES], men[EGDB_MAX_PIECES];
    for (uint64_t i = 0; i < moverConfigs; i++) {
        if (key.moverMen > 0) {
            // Adding the binomial back skips the sets short of the leading row.
            Uncolex(i + C(4 * key.moverRank, key.moverMen), key.moverMen, orders);
            for (int k = 0; k < key.moverMen; k++) men[k] = MoverManSquare(orders[k]);
        }
        menOffset[i + 1] = menOffset[i] + OtherMenCount(men);
    }
    size = menOffset[moverConfigs] * kingsCount;
}

// Squares the other side's men may take below their leading rank, less those the mover's
// men hold; f of them on the leading rank itself.
uint64_t TSliceIndex::OtherMenCount(const int* moverMen) const {
    if (key.otherMen == 0) return 1;
    const int limit = 4 * key.otherRank + 4;
    int taken = 0, takenLast = 0;
    for (int k = 0; k < key.moverMen; k++) {
        if (moverMen[k] < limit) taken++;
        if (moverMen[k] / 4 == key.otherRank) takenLast++;
    }
    // With two men at rank 2 and mover's men on 9 and 20, limit is 12 and only 9 takes a square:
    // 11 are available, 3 of them in the leading row, so the count is C(11,2) - C(8,2) = 55 - 28 =
    // 27.
    const int available = limit - taken;
    const int last = 4 - takenLast;
    return C(available, key.otherMen) - C(available - last, key.otherMen);
}

uint64_t TSliceIndex::OtherMenIndex(const int* moverMen, const int* otherMen) const {
    if (key.otherMen == 0) return 0;
    const int limit = 4 * key.otherRank + 4;
    int taken[EGDB_MAX_PIECES], takenCount = 0, takenLast = 0;
    for (int k = 0; k < key.moverMen; k++) {
        if (moverMen[k] < limit) taken[takenCount++] = moverMen[k];
        if (moverMen[k] / 4 == key.otherRank) takenLast++;
    }
    int c[EGDB_MAX_PIECES];
    for (int k = 0; k < key.otherMen; k++) c[k] = otherMen[k];
    Sort(c, key.otherMen);
    Squeeze(c, key.otherMen, taken, takenCount);
    const int available = limit - takenCount;
    // In the case counted above, men on 3 and 10 squeeze past 9 to 3 and 9, and C(3,1) + C(9,2) -
    // 28 = 3 + 36 - 28 = 11. The result starts at 0 because the squares short of the leading row
    // stay the lowest after squeezing.
    return Colex(c, key.otherMen) - C(available - (4 - takenLast), key.otherMen);
}

uint64_t TSliceIndex::Index(const TEgdbPosition& p) const {
    assert(p.key == key);
    int orders[EGDB_MAX_PIECES];
    uint64_t moverIndex = 0;
    if (key.moverMen > 0) {
        for (int k = 0; k < key.moverMen; k++) orders[k] = MoverManOrder(p.moverMen[k]);
        Sort(orders, key.moverMen);
        moverIndex = Colex(orders, key.moverMen) - C(4 * key.moverRank, key.moverMen);
    }
    const uint64_t men = menOffset[moverIndex] + OtherMenIndex(p.moverMen, p.otherMen);

    int allMen[2 * EGDB_MAX_PIECES], menCount = 0;
    for (int k = 0; k < key.moverMen; k++) allMen[menCount++] = p.moverMen[k];
    for (int k = 0; k < key.otherMen; k++) allMen[menCount++] = p.otherMen[k];
    Sort(allMen, menCount);
    int mk[EGDB_MAX_PIECES], ok[EGDB_MAX_PIECES];
    for (int k = 0; k < key.moverKings; k++) mk[k] = p.moverKings[k];
    Sort(mk, key.moverKings);
    for (int k = 0; k < key.otherKings; k++) ok[k] = p.otherKings[k];
    Sort(ok, key.otherKings);
    // The other's kings skip the mover's kings as well as the men.
    int taken[2 * EGDB_MAX_PIECES];
    int takenCount = 0;
    for (int k = 0; k < menCount; k++) taken[takenCount++] = allMen[k];
    // Copied while mk still holds real squares, so this has to precede the squeezing of mk.
    for (int k = 0; k < key.moverKings; k++) taken[takenCount++] = mk[k];
    Squeeze(ok, key.otherKings, taken, takenCount);
    Squeeze(mk, key.moverKings, allMen, menCount);
    // The quotient is the number of places for the other's kings. One king each and no men: mover
    // on 10 and other on 20, squeezed to 19, give 10 * 31 + 19 = 329 of 992.
    const uint64_t kings =
        Colex(mk, key.moverKings) * (kingsCount / moverKingsCount) + Colex(ok, key.otherKings);
    const uint64_t index = men * kingsCount + kings;
    assert(index < size);
    return index;
}

EGDB_COUNTS_BITS uint64_t TSliceIndex::Index(const TEgdbBits& b) const {
    // Gives the same number as the list form, with no sorting, as bits are already in order. The
    // bits must belong to this slice; TEgdb sees to that by choosing the slice with EgdbKeyOf.
    uint64_t moverIndex = 0;
    if (key.moverMen > 0)
        moverIndex = ColexBits(ReverseRows(b.moverMen)) - C(4 * key.moverRank, key.moverMen);
    uint64_t men = menOffset[moverIndex];
    if (key.otherMen > 0) {
        const int limit = 4 * key.otherRank + 4;
        // Ranks up to 6 keep limit at 28 or less, so the shift stays within 32 bits.
        const uint32_t taken = b.moverMen & ((1u << limit) - 1);
        const int takenLast = __builtin_popcount(b.moverMen & (0xfu << (4 * key.otherRank)));
        const int available = limit - __builtin_popcount(taken);
        men += ColexBits(SqueezeBits(b.otherMen, taken)) -
               C(available - (4 - takenLast), key.otherMen);
    }
    const uint32_t allMen = b.moverMen | b.otherMen;
    const uint64_t kings =
        ColexBits(SqueezeBits(b.moverKings, allMen)) * (kingsCount / moverKingsCount) +
        ColexBits(SqueezeBits(b.otherKings, allMen | b.moverKings));
    return men * kingsCount + kings;
}

void TSliceIndex::Position(uint64_t index, TEgdbPosition& p) const {
    assert(index < size);
    p.key = key;
    const uint64_t men = index / kingsCount;
    const uint64_t kings = index % kingsCount;
    // Takes the last placement whose offset is not above men, which steps over placements that
    // leave the other's men no room: with offsets 0, 3, 3, 6, men 3 belongs to placement 2, not 1.
    const size_t moverIndex =
        size_t(std::upper_bound(menOffset.begin(), menOffset.end(), men) - menOffset.begin() - 1);
    if (key.moverMen > 0) {
        int orders[EGDB_MAX_PIECES];
        Uncolex(moverIndex + C(4 * key.moverRank, key.moverMen), key.moverMen, orders);
        for (int k = 0; k < key.moverMen; k++) p.moverMen[k] = MoverManSquare(orders[k]);
    }
    if (key.otherMen > 0) {
        const int limit = 4 * key.otherRank + 4;
        int taken[EGDB_MAX_PIECES], takenCount = 0, takenLast = 0;
        for (int k = 0; k < key.moverMen; k++) {
            if (p.moverMen[k] < limit) taken[takenCount++] = p.moverMen[k];
            if (p.moverMen[k] / 4 == key.otherRank) takenLast++;
        }
        // The mover's men come out in order of advance, rows reversed, while Unsqueeze needs
        // ascending squares.
        Sort(taken, takenCount);
        const int available = limit - takenCount;
        // Restores the ranks that OtherMenIndex subtracted, those of sets short of the leading
        // row.
        const uint64_t rank =
            men - menOffset[moverIndex] + C(available - (4 - takenLast), key.otherMen);
        Uncolex(rank, key.otherMen, p.otherMen);
        Unsqueeze(p.otherMen, key.otherMen, taken, takenCount);
    }

    int allMen[2 * EGDB_MAX_PIECES], menCount = 0;
    for (int k = 0; k < key.moverMen; k++) allMen[menCount++] = p.moverMen[k];
    for (int k = 0; k < key.otherMen; k++) allMen[menCount++] = p.otherMen[k];
    Sort(allMen, menCount);
    const uint64_t otherKingsCount = kingsCount / moverKingsCount;
    // Division and remainder part the two sides' kings. The mover's are placed first, since their
    // real squares are needed to place the other's.
    Uncolex(kings / otherKingsCount, key.moverKings, p.moverKings);
    Unsqueeze(p.moverKings, key.moverKings, allMen, menCount);
    int taken[2 * EGDB_MAX_PIECES];
    int takenCount = 0;
    for (int k = 0; k < menCount; k++) taken[takenCount++] = allMen[k];
    for (int k = 0; k < key.moverKings; k++) taken[takenCount++] = p.moverKings[k];
    // The kings were added after the men, so the joined list has to be put in order for Unsqueeze.
    Sort(taken, takenCount);
    Uncolex(kings % otherKingsCount, key.otherKings, p.otherKings);
    Unsqueeze(p.otherKings, key.otherKings, taken, takenCount);
    // Numbering and placement undo each other.
    assert(Index(p) == index);
}
