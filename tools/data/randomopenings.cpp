/*
 * Makes distinct openings by random walks from the three-ply starts, and writes them as FEN lines.
 * The starts are replayed through a referee first; the walks then use the move generator directly
 * under the rules lock. One seeded generator drives every choice, so the order of the draws is
 * part of the result.
 */
#include "tools/data/randomopenings.h"

#include <mutex>
#include <random>
#include <unordered_set>

#include "core/fen.h"
#include "core/movegen.h"
#include "tools/data/trainingdata.h"
#include "tools/match/openings.h"
#include "tools/match/referee.h"

namespace {

uint64_t Key(const TPosition& position) {
    uint32_t pieces[training_data::kKinds];
    training_data::ViewOf(position, pieces);
    uint64_t key = 0;
    for (uint32_t set : pieces) key = (key ^ set) * 0x9E3779B97F4A7C15ull + (key >> 29);
    return key;
}

}  // namespace

std::vector<TPosition> RandomOpenings(const TRandomOpeningOptions& options) {
    std::vector<TPosition> starts;
    for (const TOpening& opening : ThreePlyOpenings()) {
        TReferee referee;
        referee.Start(opening.start);
        for (const std::string& m : opening.moves) referee.Play(m);
        starts.push_back(referee.Position());
    }
    // The standard fixes this generator's sequence, and plain remainders are used instead of
    // library distributions, whose results may differ between implementations.
    std::mt19937_64 random(options.seed);
    std::vector<TPosition> openings;
    std::unordered_set<uint64_t> seen;
    std::lock_guard<std::mutex> lock(RulesLock());
    TMoveList list;
    // Each try draws a start and a walk from it; a walk that ends the game or comes back to a
    // position already taken is dropped. The tries are bounded, so a small space ends too.
    const long long tries = 50ll * options.count + 1000;
    for (long long t = 0; t < tries && int(openings.size()) < options.count; t++) {
        TPosition position = starts[random() % starts.size()];
        // With 2 to 6 plies span is 5, so 0 to 4 is added to 2. A reversed range falls back to
        // minPlies and avoids a remainder by zero.
        const int span = options.maxPlies - options.minPlies + 1;
        const int plies = options.minPlies + int(random() % uint64_t(span > 0 ? span : 1));
        bool over = false;
        // The extra pass at p == plies plays nothing; it only checks that the side to move still
        // has a move.
        for (int p = 0; p <= plies && !over; p++) {
            TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
            if (list.NumMoves == 0)
                over = true;
            else if (p < plies)
                position.Play(list.Moves[random() % uint64_t(list.NumMoves)]);
        }
        if (over || !seen.insert(Key(position)).second) continue;
        openings.push_back(position);
    }
    return openings;
}

std::string OpeningsText(const std::vector<TPosition>& openings) {
    std::string text;
    for (const TPosition& position : openings) text += FormatFen(position) + "\n";
    return text;
}
