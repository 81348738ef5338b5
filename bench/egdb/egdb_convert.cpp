// Plays out, both sides searching with the databases to a fixed depth (the levels' engine, or
// the strong one), the won position farthest from a conversion of each material of N pieces,
// and says whether the side to move won within the forty-move rule.
//
//   egdb_convert DIR PIECES DEPTH [--strong]
//
// EGDB_CONVERT_ONLY=NAME plays only the slice of that name, EGDB_CONVERT_TRACE=1 prints what the
// databases say at each ply (the levels' engine).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "egdb/blockfile.h"
#include "egdb/egdb.h"
#include "egdb/plan.h"
#include "egdb/probe.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searcher.h"
#include "strong/bitmovegen.h"
#include "strong/search.h"

namespace {

// Plays one game on board, changing it, and returns the winner or -1 for a draw; plies receives
// the number of moves made.
int SelfPlay(int* board, TPlayer side, int depth, int& plies) {
    TSearcher.timeLimit = 36000000;
    TSearcher.maxIterDepth = depth;
    int quiet = 0;
    for (plies = 0;; plies++) {
        // Having no move loses. This comes before the draw test, so a win completed by the 80th
        // quiet ply still counts.
        if (TMoveGenerator.NoMovesLeft(board, side)) return Other(side);
        // Eighty plies are forty moves by each side without progress.
        if (quiet >= 80) return -1;
        // Hash table and killers are emptied before every move, so a search does not lean on what
        // an earlier one left there.
        HashTable->Flush();
        TKillers.ClearKillers();
        int move[MOVE_BUFFER_LENGTH] = {};
        TSearcher.GetComputerMoveHash(board, side, move);
        // Must be read before MakeMove, while the moving piece is still on its starting square.
        // The buffer was zeroed above, so move[2] is nonzero only if the search wrote a further
        // square there.
        const bool progress = board[move[0]] >= WMAN || move[2] != 0;
        if (std::getenv("EGDB_CONVERT_TRACE")) {
            const TEgdbResult r = EgdbProbe(board, side);
            std::printf("  ply %d: %s level %d distance %d score %d\n", plies,
                        r.value == EGDB_WIN    ? "win"
                        : r.value == EGDB_LOSS ? "loss"
                                               : "other",
                        r.level, r.distance, TSearcher.resultScore);
        }
        TMoveGenerator.MakeMove(move, board);
        quiet = progress ? 0 : quiet + 1;
        side = Other(side);
    }
}

// The same with the strong engine, which also knows the repetitions of the game.
int StrongPlay(const int* board, TPlayer side, int depth, int& plies) {
    // One search object serves the whole game, unlike the play above, which clears its tables at
    // each move.
    strong::Search search;
    search.SetHashMb(16);
    strong::Position p = strong::Position::FromBoard(board, side);
    std::vector<uint64_t> keys;
    int quiet = 0;
    for (plies = 0;; plies++) {
        if (!strong::HasMoves(p)) return Other(p.side);
        if (quiet >= 80) return -1;
        // keys holds the positions before the current one, which is added only after its search;
        // quiet goes along with them.
        search.SetHistory(keys.data(), int(keys.size()), quiet);
        strong::Limits limits;
        limits.depth = depth;
        const strong::Result r = search.Run(p, limits, nullptr, nullptr, nullptr);
        // Looks at p before After replaces it: the starting square must hold one of the mover's
        // men.
        const bool manMoved = (p.Men(p.side) & strong::Bit(r.best.from)) != 0;
        quiet = r.best.IsCapture() || manMoved ? 0 : quiet + 1;
        keys.push_back(p.key);
        p = p.After(r.best);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "--strong")) {
        std::fprintf(stderr, "usage: egdb_convert DIR PIECES DEPTH [--strong]\n");
        return 2;
    }
    const bool strongEngine = argc == 5;
    const std::string dir = argv[1];
    const int pieces = std::atoi(argv[2]), depth = std::atoi(argv[3]);
    TEgdb db;
    std::vector<std::string> problems;
    if (db.Open(dir, problems) < pieces) {
        for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        return 1;
    }
    // The searches probe through this pointer, so db has to live as long as the games; it does, as
    // a local of main.
    EgdbInstall(&db);
    TSearcher.Host = TEngineHost{};
    struct TWon {
        TSliceKey key;
        uint64_t index = 0;
        // -1 means no win found yet, so that even a win with 0 on file is taken.
        int distance = -1;
    };
    // Keyed by the four piece counts alone: slices that share them compete for one entry, and the
    // games are played in the order of the counts.
    std::map<std::vector<int>, TWon> longest;
    for (const TSliceKey& key : EgdbSlices(pieces)) {
        const TSliceIndex index(key);
        const uint64_t size = index.Size();
        TBlockFile wld, far;
        std::string why;
        if (!wld.Open(SlicePath(dir, key), EGDB_WLD_BLOCKS, key, size, why) ||
            !far.Open(DistancePath(dir, key), EGDB_DISTANCE_BLOCKS, key, size, why))
            return 1;
        // Four values a byte, rounded up: 5 positions need 2 bytes.
        std::vector<uint8_t> values((size + 3) / 4);
        std::vector<uint16_t> distances(size);
        if (!wld.ReadValues(values.data()) || !far.ReadDistances(distances.data())) return 1;
        TWon& best = longest[{key.moverMen, key.moverKings, key.otherMen, key.otherKings}];
        for (uint64_t i = 0; i < size; i++) {
            // The cheap tests come first, so only a new longest win is decoded into a position. On
            // equal distances the earlier one stays.
            if (EgdbWldAt(values.data(), i) != EGDB_WIN || distances[i] <= best.distance) continue;
            TEgdbPosition p;
            index.Position(i, p);
            // Values at positions with a capture are filler, so a win read there proves nothing.
            if (EgdbHasCapture(EgdbBitsOf(p))) continue;
            best = {key, i, distances[i]};
        }
    }
    int won = 0, played = 0;
    const char* only = std::getenv("EGDB_CONVERT_ONLY");
    for (const auto& [material, w] : longest) {
        if (w.distance < 0) continue;
        // The filter is applied after the search for the longest wins, so it names a slice that
        // holds its material's longest one; the full name must match.
        if (only && EgdbSliceName(w.key) != only) continue;
        TEgdbPosition p;
        TSliceIndex(w.key).Position(w.index, p);
        int board[BOARD_SIZE];
        EgdbToBoard(p, board);
        int plies = 0;
        // The databases' side to move is Black on the board, so a Black win is the result they
        // promise.
        const int winner = strongEngine ? StrongPlay(board, BLACK, depth, plies)
                                        : SelfPlay(board, BLACK, depth, plies);
        played++;
        won += winner == BLACK;
        // The two numbers measure different things: the first runs to the first conversion, the
        // second to the end of the game.
        std::printf("%s index %llu: %d plies to conversion, %s after %d plies\n",
                    EgdbSliceName(w.key).c_str(), (unsigned long long)w.index, w.distance,
                    winner == BLACK ? "won"
                    : winner < 0    ? "drawn"
                                    : "lost",
                    plies);
        std::fflush(stdout);
    }
    std::printf("%d of %d won\n", won, played);
    // Status 0 needs every game played to be won; with no game played the counts are equal and it
    // is 0 as well.
    return won == played ? 0 : 1;
}
