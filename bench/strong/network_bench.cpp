// The learned evaluation's speed: evaluations per second from a fresh accumulator and from one
// updated for the move, and each part alone, on the portable, AVX2 and AVX-512 paths, for first
// layers of 128, 256 and 512 units (then 32, 32, 1). Run a RelWithDebInfo build:
//   strong_network_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "strong/bitmovegen.h"
#include "strong/network.h"
#include "tests/strong/network_fixture.h"

namespace {

using strong::Accumulator;
using strong::Network;
using strong::Position;
using strong::SimdPath;

// The positions of random games one after the other: each the position after a move of the one
// before, but where a new game starts.
const std::vector<Position>& GamePositions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> out;
        std::mt19937 rng(7);
        while (out.size() < 4096) {
            Position p = Position::Start();
            for (int ply = 0; ply < 200; ply++) {
                out.push_back(p);
                strong::MoveList list;
                strong::GenerateMoves(p, list);
                if (list.size == 0) break;
                p = p.After(list[int(rng() % unsigned(list.size))]);
            }
        }
        return out;
    }();
    return positions;
}

// A random net of the width of the benchmark's first argument on the path of its second;
// null, and the benchmark skipped, where the machine lacks the path.
Network* NetworkFor(benchmark::State& state) {
    static std::unique_ptr<Network> networks[3];
    const int l1s[3] = {128, 256, 512};
    int index = 0;
    while (l1s[index] != state.range(0)) index++;
    if (!networks[index]) {
        networks[index] = std::make_unique<Network>();
        const auto file = strong::netfixture::Encode(strong::netfixture::Quantise(
            strong::netfixture::RandomFloatNet(l1s[index], 32, 32, 1, 3)));
        std::string error;
        if (!networks[index]->LoadFromMemory(file.data(), file.size(), error)) {
            state.SkipWithError(error.c_str());
            return nullptr;
        }
    }
    Network* network = networks[index].get();
    const SimdPath paths[] = {SimdPath::kPortable, SimdPath::kAvx2, SimdPath::kAvx512};
    const char* names[] = {"portable", "avx2", "avx512"};
    const SimdPath path = paths[state.range(1)];
    if (!network->SetSimd(path)) {
        state.SkipWithError(
            (std::string("this processor has no ") + names[state.range(1)]).c_str());
        return nullptr;
    }
    state.SetLabel(std::to_string(state.range(0)) + "x32x32 " + names[state.range(1)]);
    return network;
}

void BM_RefreshAndEvaluate(benchmark::State& state) {
    Network* network = NetworkFor(state);
    if (network == nullptr) return;
    const auto& positions = GamePositions();
    auto acc = std::make_unique<Accumulator>();
    size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i];
        network->Refresh(p, *acc);
        benchmark::DoNotOptimize(network->Evaluate(p, *acc));
        i = i + 1 == positions.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Copy-make as the search does it: the child's accumulator from the parent's.
void BM_UpdateAndEvaluate(benchmark::State& state) {
    Network* network = NetworkFor(state);
    if (network == nullptr) return;
    const auto& positions = GamePositions();
    auto acc = std::make_unique<Accumulator[]>(2);
    network->Refresh(positions[0], acc[0]);
    size_t i = 0;
    for (auto _ : state) {
        const size_t next = i + 1 == positions.size() ? 0 : i + 1;
        Accumulator& child = acc[next & 1];
        network->Update(acc[i & 1], positions[i], positions[next], child);
        benchmark::DoNotOptimize(network->Evaluate(positions[next], child));
        i = next;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_UpdateOnly(benchmark::State& state) {
    Network* network = NetworkFor(state);
    if (network == nullptr) return;
    const auto& positions = GamePositions();
    auto acc = std::make_unique<Accumulator[]>(2);
    network->Refresh(positions[0], acc[0]);
    size_t i = 0;
    for (auto _ : state) {
        const size_t next = i + 1 == positions.size() ? 0 : i + 1;
        network->Update(acc[i & 1], positions[i], positions[next], acc[next & 1]);
        benchmark::ClobberMemory();
        i = next;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Layers 2 to 4 alone, on accumulators made beforehand.
void BM_EvaluateOnly(benchmark::State& state) {
    Network* network = NetworkFor(state);
    if (network == nullptr) return;
    const auto& positions = GamePositions();
    constexpr size_t kKept = 64;
    auto acc = std::make_unique<Accumulator[]>(kKept);
    for (size_t k = 0; k < kKept; k++) network->Refresh(positions[k], acc[k]);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(network->Evaluate(positions[i], acc[i]));
        i = i + 1 == kKept ? 0 : i + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"L1", "path"});
    for (int l1 : {128, 256, 512})
        for (int path : {0, 1, 2}) b->Args({l1, path});
}

BENCHMARK(BM_RefreshAndEvaluate)->Apply(Shapes);
BENCHMARK(BM_UpdateAndEvaluate)->Apply(Shapes);
BENCHMARK(BM_UpdateOnly)->Apply(Shapes);
BENCHMARK(BM_EvaluateOnly)->Apply(Shapes);

}  // namespace

BENCHMARK_MAIN();
