// Speed of reading PDN: a game of very many tags (each checked against those before it), and a
// large collection read one game at a time.

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/position.h"
#include "record/game.h"
#include "record/pdn.h"

namespace {

// Measures PDN reading in two extremes: one game with a growing number of tags, and a long text of
// many games handed to a callback one by one. Both build their text before the timed loop and
// report bytes per second.
void BM_GameOfManyTags(benchmark::State& state) {
    const int count = int(state.range(0));
    std::string text;
    // The names T0, T1, T2 and so on are all different, so no tag repeats an earlier one.
    for (int i = 0; i < count; i++) text += "[T" + std::to_string(i) + " \"v\"]\n";
    text += "1. 11-15 *\n";
    for (auto _ : state) {
        const std::vector<TPdnGame> games = ReadPdnGames(text);
        if (games.size() != 1 || games[0].tags.size() != size_t(count)) {
            state.SkipWithError("the tags were not read as one game");
            return;
        }
    }
    // Gives Complexity() the tag count to fit growth against, over 1024, 4096, 16384, 65536 and
    // 262144 tags.
    state.SetComplexityN(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GameOfManyTags)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Games of random legal moves with a comment every third move, as a file of many would hold.
std::string Collection(int games) {
    // The fixed seed gives the same games on every run, so that timings can be compared.
    std::mt19937 random(7);
    std::ostringstream out;
    TMoveList list;
    for (int g = 0; g < games; g++) {
        Game game;
        int board[BOARD_SIZE];
        TMoveGenerator.InitBoard(board);
        game.InitGame(board, BLACK);
        TPosition at;
        at.Set(board, BLACK);
        for (int ply = 0; ply < 200; ply++) {
            TMoveGenerator.MakeMoveList(at.Board, at.Turn, &list);
            // A side without moves ends the game before the 200 plies are up.
            if (list.NumMoves == 0) break;
            const int* m = list.Moves[random() % unsigned(list.NumMoves)];
            std::vector<int> move(m, m + MoveLength(m) + 1);
            at.Play(move.data());
            game.AddMove(move.data());
        }
        std::ostringstream one;
        WritePdn(game, one, {{"Event", "Club " + std::to_string(g)}, {"Black", "Smith"}});
        // The game is written and read back to get the form that holds notes, which then go in at
        // indexes 1, 4, 7 and so on.
        TPdnGame read = ReadPdnGames(one.str())[0];
        for (size_t i = 1; i < read.notes.size(); i += 3) read.notes[i].push_back("{+0.12}");
        WritePdnGame(read, out);
        out << '\n';
    }
    return out.str();
}

void BM_CollectionOneGameAtATime(benchmark::State& state) {
    const std::string text = Collection(int(state.range(0)));
    for (auto _ : state) {
        size_t moves = 0;
        ForEachPdnGame(text, [&moves](TPdnGame& game) {
            // The moves are summed so that the parsing has a result the compiler must keep.
            moves += game.moves.size();
            return true;
        });
        benchmark::DoNotOptimize(moves);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CollectionOneGameAtATime)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
