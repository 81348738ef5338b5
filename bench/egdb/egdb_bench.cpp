// Probes per second, and the time to build small databases. The probes read the databases in
// QUORL_EGDB_DIR when it is set (e.g. the five-piece ones), else three-piece ones built here.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "egdb/builder.h"
#include "egdb/cache.h"
#include "egdb/egdb.h"

namespace {

std::string Build(int pieces, int threads, TEgdbBuildReport* report = nullptr,
                  uint64_t memory = 0) {
    char pattern[] = "/tmp/egdb_benchXXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) return {};
    TEgdbBuildOptions options;
    options.dir = dir;
    options.pieces = pieces;
    options.threads = threads;
    options.memory = memory;
    TEgdbBuildReport own;
    std::string why;
    EgdbBuild(options, report ? *report : own, why);
    return dir;
}

// Bytes of the files in dir whose names end in `ending`.
double FileBytes(const std::string& dir, const std::string& ending) {
    double bytes = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            bytes += double(entry.file_size(ignored));
    }
    return bytes;
}

// Random positions of the largest number of pieces the databases hold, both sides to move.
struct TProbeSet {
    TEgdb db;
    std::vector<std::vector<int>> boards;
    std::string ownDir;

    TProbeSet() {
        const char* given = std::getenv("QUORL_EGDB_DIR");
        std::string dir = given ? given : "";
        if (dir.empty()) dir = ownDir = Build(3, 4);
        std::vector<std::string> problems;
        const int pieces = db.Open(dir, problems);
        std::mt19937_64 random(15);
        const std::vector<TSliceKey> slices = EgdbSlices(pieces > 0 ? pieces : 1);
        for (int i = 0; i < 4096; i++) {
            const TSliceIndex index(slices[random() % slices.size()]);
            TEgdbPosition p;
            index.Position(random() % index.Size(), p);
            std::vector<int> board(BOARD_SIZE + 1);
            EgdbToBoard(p, board.data());
            board[BOARD_SIZE] = int(random() % 2);
            boards.push_back(board);
        }
    }
    ~TProbeSet() {
        std::error_code ignored;
        if (!ownDir.empty()) std::filesystem::remove_all(ownDir, ignored);
    }
};

// Probes of random positions through a cache of the given size: with a cache that holds the
// blocks they need they stay (warm), with 1 MB nearly every probe reads and unpacks a block
// (cold; the files themselves stay in the system's page cache). "distance" also reads the
// moves to conversion of each win and loss. On many threads each probes positions of its own
// from the same cache.
void Probe(benchmark::State& state, bool distance) {
    static TProbeSet set;
    if (state.thread_index() == 0) {
        EgdbCache().Resize(int(state.range(0)));
        int d = 0;
        for (int k = 0; k < 4096; k++) {
            const std::vector<int>& b = set.boards[size_t(k)];
            set.db.Probe(b.data(), TPlayer(b[BOARD_SIZE]), &d);
        }
    }
    size_t i = size_t(state.thread_index()) * 977;
    int d = 0;
    for (auto _ : state) {
        const std::vector<int>& b = set.boards[i++ & 4095];
        benchmark::DoNotOptimize(
            set.db.Probe(b.data(), TPlayer(b[BOARD_SIZE]), distance ? &d : nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(std::to_string(set.db.MaxPieces()) + " pieces");
}
void BM_Probe(benchmark::State& state) {
    Probe(state, false);
}
void BM_ProbeDistance(benchmark::State& state) {
    Probe(state, true);
}
BENCHMARK(BM_Probe)->Arg(1024)->Arg(TBlockCache::DefaultMegabytes())->Arg(1);
BENCHMARK(BM_ProbeDistance)->Arg(64)->Arg(256)->Arg(512)->Arg(1024)->Arg(1);
// A small cache shared by one thread and by eight: the probes a second on all threads
// together never fall with more threads.
BENCHMARK(BM_ProbeDistance)->Arg(16)->Threads(1)->Threads(8)->UseRealTime();

// Whole builds of up to N pieces on T threads, within M MB (0: no bound but the machine's),
// timed by the wall clock; "per_cpu_s" counts positions per CPU-second of the whole process,
// "per_s" per second of the wall clock; "held_MB" is the most the builder held at once (units
// and finished slices), "wld_MB" and "dist_MB" the files' sizes.
void BM_Build(benchmark::State& state) {
    double cpu = 0, wall = 0, held = 0, wld = 0, dist = 0;
    for (auto _ : state) {
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        TEgdbBuildReport report;
        const std::string dir = Build(int(state.range(0)), int(state.range(1)), &report,
                                      uint64_t(state.range(2)) * 1000000);
        cpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.PauseTiming();
        held = std::max(held, double(report.peakMemory) / 1e6);
        wld = FileBytes(dir, ".wld") / 1e6;
        dist = FileBytes(dir, ".dist") / 1e6;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        state.ResumeTiming();
    }
    state.counters["held_MB"] = held;
    state.counters["wld_MB"] = wld;
    state.counters["dist_MB"] = dist;
    double positions = 0;
    for (int pieces = 1; pieces <= state.range(0); pieces++)
        for (const TSliceKey& key : EgdbSlices(pieces))
            positions += double(TSliceIndex(key).Size());
    positions *= double(state.iterations());
    state.counters["per_cpu_s"] = positions / cpu;
    state.counters["per_s"] = positions / wall;
}
BENCHMARK(BM_Build)
    ->Args({3, 1, 0})
    ->Args({3, 4, 0})
    ->Args({4, 1, 0})
    ->Args({4, 15, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// The five-piece builds, once each: a minute or two; the last within 15 MB, where the finished
// slices give way and are read back again and again.
BENCHMARK(BM_Build)
    ->Args({5, 1, 0})
    ->Args({5, 15, 0})
    ->Args({5, 4, 15})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
