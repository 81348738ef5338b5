// Checks built databases against themselves on a sample: for positions drawn at random from
// each slice of a number of pieces, the value must follow from the successors' values, and a
// kept moves-to-conversion from the successors' wherever they pin it.
//   egdb_verify DIR PIECES [PER_SLICE]   (default 200 positions a slice; status 1 on a fault)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "egdb/egdb.h"
#include "egdb/index.h"
#include "egdb/plan.h"

namespace {

struct TProbe {
    TEgdbValue value;
    int distance;
};

TProbe ProbeOf(const TEgdb& db, const TEgdbBits& bits) {
    int board[BOARD_SIZE];
    EgdbToBoard(EgdbPositionOf(bits), board);
    TProbe p{};
    p.value = db.Probe(board, BLACK, &p.distance);
    return p;
}

bool InUnit(const TSliceKey& parent, const TSliceKey& child) {
    return child.Code() == parent.Code() || child.Code() == parent.Swapped().Code();
}

struct TCounts {
    unsigned long long values = 0, distances = 0, faults = 0;
};

// One position without a capture: its value and, where kept and pinned, its distance.
void Check(const TEgdb& db, const TSliceKey& key, uint64_t index, TMoveList& list,
           TCounts& counts) {
    TEgdbPosition position;
    TSliceIndex(key).Position(index, position);
    const TEgdbBits bits = EgdbBitsOf(position);
    if (EgdbHasCapture(bits)) return;
    const TProbe self = ProbeOf(db, bits);
    bool anyLoss = false, anyDraw = false, unknown = false, pinned = true, moves = false;
    int bestWin = 1 << 30, longestLoss = 0;
    EgdbForEachCapture(bits, list, [&](const TEgdbBits& child) {
        moves = true;
        const TProbe c = ProbeOf(db, child);
        if (c.value == EGDB_UNKNOWN) unknown = true;
        // A conversion counts one ply; so does a move into a capture, which converts next.
        int d = 1;
        if (InUnit(key, EgdbKeyOf(child)) && !EgdbHasCapture(child)) {
            if (c.distance > 0)
                d = c.distance + 1;
            else if (c.value != EGDB_DRAW)
                pinned = false;  // a short distance the files leave out
        }
        if (c.value == EGDB_LOSS) anyLoss = true, bestWin = std::min(bestWin, d);
        if (c.value == EGDB_DRAW) anyDraw = true;
        if (c.value == EGDB_WIN) longestLoss = std::max(longestLoss, d);
    });
    if (unknown) return;
    const TEgdbValue expected = anyLoss ? EGDB_WIN : anyDraw ? EGDB_DRAW : EGDB_LOSS;
    counts.values++;
    if (self.value != expected) {
        counts.faults++;
        std::printf("%s index %llu: value %d, its successors say %d\n", EgdbSliceName(key).c_str(),
                    (unsigned long long)index, self.value, expected);
        return;
    }
    if (self.distance == 0 || !pinned) return;
    const int want = !moves ? 0 : expected == EGDB_WIN ? bestWin : longestLoss;
    counts.distances++;
    if (self.distance != want) {
        counts.faults++;
        std::printf("%s index %llu: distance %d, its successors say %d\n",
                    EgdbSliceName(key).c_str(), (unsigned long long)index, self.distance, want);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: egdb_verify DIR PIECES [PER_SLICE]\n");
        return 2;
    }
    const int pieces = std::atoi(argv[2]);
    const int perSlice = argc == 4 ? std::atoi(argv[3]) : 200;
    if (pieces < 2 || pieces > EGDB_MAX_PIECES || perSlice < 1) {
        std::fprintf(stderr, "egdb_verify: PIECES 2 to %d, PER_SLICE at least 1\n",
                     EGDB_MAX_PIECES);
        return 2;
    }
    TEgdb db;
    std::vector<std::string> problems;
    const int found = db.Open(argv[1], problems);
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (found < pieces) {
        std::fprintf(stderr, "egdb_verify: %s holds databases of up to %d pieces\n", argv[1],
                     found);
        return 2;
    }
    std::mt19937_64 random(pieces);
    TMoveList list;
    TCounts counts;
    for (const TSliceKey& key : EgdbSlices(pieces)) {
        const uint64_t size = TSliceIndex(key).Size();
        if (size == 0) continue;
        for (int n = 0; n < perSlice; n++) Check(db, key, random() % size, list, counts);
    }
    std::printf("%d pieces: %llu values and %llu distances checked, %llu faults\n", pieces,
                counts.values, counts.distances, counts.faults);
    return counts.faults == 0 ? 0 : 1;
}
