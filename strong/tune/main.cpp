// strong_tune: plays the strong engine against itself and fits its evaluation to the results.
//   strong_tune games FILE [--games N] [--ms M] [--threads T]
//       self-play from the three-move openings, both colours each; writes every quiet position
//       with its game's result ("FEN 1", "FEN 0.5", "FEN 0": White's result)
//   strong_tune fit FILE [--iterations N] [--l2 L]
//       fits the weights to the positions and prints them in evalweights.h's form; L holds
//       each weight towards the program's own
//   strong_tune match [--games N] [--ms M] [--threads T] [--base V] [--variant V]
//                     [--weights FILE]
//       the search (variant 0 unless --base, the program's weights) against a variant or
//       other weights

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/fen.h"
#include "core/threadstart.h"
#include "strong/bitmovegen.h"
#include "strong/evaluation.h"
#include "strong/searchinternals.h"
#include "strong/tune/fit.h"
#include "strong/tune/selfplay.h"

using namespace strong;
using namespace strong::tune;

namespace {

// One set of options serves all three commands, and each reads only the fields it needs. file is
// the one argument without dashes; an empty weightsFile makes Match compare variants instead of
// weights.
struct Options {
    std::string file;
    int games = 200;
    int ms = 20;
    int threads = 8;
    int iterations = 1500;
    int variant = 1;
    int base = 0;
    double l2 = 0;
    std::string weightsFile;
};

// Reads the arguments from index first on and stops at the first it can't use. A second argument
// without dashes is an error too, since file is then already set.
bool ParseOptions(int argc, char** argv, int first, Options& o) {
    for (int i = first; i < argc; i++) {
        const std::string a = argv[i];
        // Steps i onto the value, so that the loop doesn't read it again as an option. Text that
        // isn't a number comes out of atoi as 0.
        const auto number = [&](int& out) {
            if (i + 1 >= argc) return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        bool ok = true;
        if (a == "--games")
            ok = number(o.games);
        else if (a == "--ms")
            ok = number(o.ms);
        else if (a == "--threads")
            ok = number(o.threads);
        else if (a == "--iterations")
            ok = number(o.iterations);
        else if (a == "--variant")
            ok = number(o.variant);
        else if (a == "--base")
            ok = number(o.base);
        else if (a == "--l2" && i + 1 < argc)
            o.l2 = std::atof(argv[++i]);
        else if (a == "--weights" && i + 1 < argc)
            o.weightsFile = argv[++i];
        else if (a.rfind("--", 0) != 0 && o.file.empty())
            o.file = a;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "strong_tune: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

// The games are shared out to threads, each with its own pair of searches.
template <class PlayOne>
void PlayAll(int games, int threads, PlayOne playOne) {
    // The counter hands each game number to exactly one thread, whichever is free next, so long
    // and short games even out. playOne runs on several threads at once and must lock what it
    // shares.
    std::atomic<int> next{0};
    std::vector<std::thread> pool(size_t(std::max(1, threads)));
    const auto work = [&] {
        for (int g = next++; g < games; g = next++) playOne(g);
    };
    // When a thread can't be started, the calling thread plays games itself until none are left,
    // so all of them are still played.
    for (std::thread& t : pool)
        if (!StartThread(t, work)) work();
    // work and next live on this stack frame, so every started thread has to end before the
    // return.
    for (std::thread& t : pool)
        if (t.joinable()) t.join();
}

// Neither side may have a capture, whoever is to move: a pending exchange would make the plain
// feature counts a poor match for the game's result.
bool Quiet(const Position& p) {
    Position other = p;
    other.side = Opponent(p.side);
    return !HasCapture(p) && !HasCapture(other);
}

int Games(const Options& o) {
    std::ofstream out(o.file);
    if (!out) {
        std::fprintf(stderr, "strong_tune: cannot write %s\n", o.file.c_str());
        return 1;
    }
    const auto openings = Openings(3);
    std::mutex lock;
    int results[3] = {0, 0, 0};
    long long written = 0;
    // Each game builds its own two searches, so nothing learnt in one game reaches another and the
    // threads share no search. Games 2k and 2k + 1 start from the same opening, and the list
    // starts over when it runs out.
    PlayAll(o.games, o.threads, [&](int g) {
        Search white, black;
        white.SetHashMb(16);
        black.SetHashMb(16);
        Limits limits;
        limits.moveTimeMs = o.ms;
        const GameRecord game =
            PlayGame(openings[size_t(g / 2) % openings.size()], white, black, limits);
        const char* result = game.outcome == Outcome::WhiteWins   ? "1"
                             : game.outcome == Outcome::BlackWins ? "0"
                                                                  : "0.5";
        // The game's lines are gathered here first, so that the lock is held only for one write
        // and a game's positions stay together in the file. The games themselves stand in the
        // order they finish.
        std::ostringstream lines;
        int n = 0;
        // The opening's positions are the same in many games.
        for (size_t i = 6; i < game.positions.size(); i++) {
            // Starting at index 6 passes over the start, the three opening plies and the two after
            // them: index 3 is the position the opening leads to.
            const Position& p = game.positions[i];
            if (!Quiet(p)) continue;
            lines << FormatFen(p.ToCore()) << ' ' << result << '\n';
            n++;
        }
        std::lock_guard<std::mutex> guard(lock);
        out << lines.str();
        written += n;
        // Indexed by the order of Outcome: White's wins, Black's wins, draws. The summary below
        // relies on it.
        results[int(game.outcome)]++;
    });
    std::printf("%d games: White won %d, Black won %d, %d drawn; %lld positions\n", o.games,
                results[0], results[1], results[2], written);
    return 0;
}

// Returns false only when the file can't be opened. Lines without a space or with a FEN that
// doesn't parse are passed over, so the caller checks for an empty list as well.
bool ReadSamples(const std::string& file, std::vector<Sample>& samples) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // The result follows the last space, so spaces within the FEN do no harm.
        const size_t space = line.rfind(' ');
        if (space == std::string::npos) continue;
        TPosition core;
        std::string error;
        if (!ParseFen(line.substr(0, space), core, error)) continue;
        Sample s;
        ComputeFeatures(Position::FromCore(core), s.features);
        s.result = std::strtof(line.c_str() + space + 1, nullptr);
        samples.push_back(s);
    }
    return true;
}

int Fit(const Options& o) {
    std::vector<Sample> samples;
    if (!ReadSamples(o.file, samples) || samples.empty()) {
        std::fprintf(stderr, "strong_tune: no positions in %s\n", o.file.c_str());
        return 1;
    }
    // The program's own weights are both the start of the descent and the point the l2 penalty
    // pulls back to.
    EvalWeights weights = DefaultWeights();
    const FitReport r = FitWeights(samples, weights, o.iterations, o.l2);
    std::printf("%zu positions, scale %.5f, loss %.6f -> %.6f\n", samples.size(), r.scale,
                r.lossBefore, r.lossAfter);
    std::printf("%s", WeightsText(weights).c_str());
    return 0;
}

// Two rows of kFeatureCount numbers, as fit prints them.
bool ReadWeights(const std::string& file, EvalWeights& w) {
    // A file that can't be opened gives an empty text, and the first read below then fails. The
    // same happens to the summary line Fit prints above the rows, so the file must hold the rows
    // alone.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (char& c : text)
        if (c == '{' || c == '}' || c == ',') c = ' ';
    std::istringstream numbers(text);
    // The middle row comes first, as in WeightsText. On failure w may be partly overwritten, so
    // the caller must not go on with it.
    for (int i = 0; i < kFeatureCount; i++)
        if (!(numbers >> w.middle[i])) return false;
    for (int i = 0; i < kFeatureCount; i++)
        if (!(numbers >> w.ending[i])) return false;
    return true;
}

int Match(const Options& o) {
    // Filled before the threads start and not written by the games, which all share it without a
    // lock.
    static EvalWeights other = DefaultWeights();
    const bool weights = !o.weightsFile.empty();
    if (weights && !ReadWeights(o.weightsFile, other)) {
        std::fprintf(stderr, "strong_tune: no weights in %s\n", o.weightsFile.c_str());
        return 1;
    }
    const auto openings = Openings(3);
    std::mutex lock;
    int wins = 0, draws = 0, losses = 0;  // of the changed engine
    PlayAll(o.games, o.threads, [&](int g) {
        Search base, changed;
        base.SetHashMb(16);
        changed.SetHashMb(16);
        // The base engine plays its variant in either case. The changed one gets the other weights
        // or a variant, not both: with --weights, --variant has no effect.
        SearchInternals::SetVariant(base, o.base);
        if (weights)
            SearchInternals::SetWeights(changed, other);
        else
            SearchInternals::SetVariant(changed, o.variant);
        Limits limits;
        limits.moveTimeMs = o.ms;
        // Each opening twice, the changed engine White in the even game.
        const auto& opening = openings[size_t(g / 2) * 7 % openings.size()];
        // g / 2 picks the opening and g % 2 the colours, so an odd number of games leaves the last
        // opening played from one side only. The factor 7 spreads a short match over the list:
        // games 0 and 1 take opening 0, games 2 and 3 opening 7.
        const bool changedWhite = g % 2 == 0;
        const GameRecord game = changedWhite ? PlayGame(opening, changed, base, limits)
                                             : PlayGame(opening, base, changed, limits);
        std::lock_guard<std::mutex> guard(lock);
        // After draws are out, the two sides of the comparison agree exactly when the changed
        // engine won: with it as Black and Black winning, both are false.
        if (game.outcome == Outcome::Draw)
            draws++;
        else if ((game.outcome == Outcome::WhiteWins) == changedWhite)
            wins++;
        else
            losses++;
    });
    const int n = wins + draws + losses;
    const double score = (wins + 0.5 * draws) / std::max(1, n);
    // A score of 0.75 gives -400 * log10(1/3), about +191. At 0 or 1 the formula has no finite
    // value and 0 is printed, as it is when no game was played.
    const double elo = score <= 0 || score >= 1 ? 0 : -400 * std::log10(1 / score - 1);
    std::printf("changed engine: +%d =%d -%d of %d, %.1f%%, %+.0f Elo\n", wins, draws, losses, n,
                100 * score, elo);
    return 0;
}

}  // namespace

// Exits with 2 for a wrong command line and 1 when a command can't use its file. The options are
// read before the command is looked at, so a bad option is reported first.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: strong_tune games FILE | fit FILE | match [options]\n");
        return 2;
    }
    Options o;
    if (!ParseOptions(argc, argv, 2, o)) return 2;
    const std::string command = argv[1];
    if (command == "games" && !o.file.empty()) return Games(o);
    if (command == "fit" && !o.file.empty()) return Fit(o);
    if (command == "match") return Match(o);
    std::fprintf(stderr, "usage: strong_tune games FILE | fit FILE | match [options]\n");
    return 2;
}
