#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/engine_process.h"

// The search and the move generator pinned by their counts: any change of behaviour fails here
// by name. When a change is meant to alter the search, the README says how to re-pin.

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The node total of the bench the engine runs; empty when none is told.
std::string BenchNodes(EngineProcess& engine) {
    while (auto line = engine.ReadLine(600000))
        if (StartsWith(*line, "bench nodes ")) return line->substr(12, line->find(' ', 12) - 12);
    return "";
}

TEST(Signature, BenchNodeTotal) {
    EngineProcess engine({"bench"});
    ASSERT_TRUE(engine.Started());
    const std::string total = BenchNodes(engine);
    EXPECT_EQ(total, BENCH_SIGNATURE) << "the bench node total changed; see the README's "
                                         "\"Search signature\" if the change is meant";
}

// One thread with a table of the same size given in megabytes is the same search, also when
// the commands are piped in.
TEST(Signature, OneThreadWithAGivenTableSize) {
    EngineProcess engine({"--engine", "classic"});
    ASSERT_TRUE(engine.Started());
    engine.Send("threads 1");
    engine.Send("hash 2");
    engine.Send("bench");
    // The end of the input ends no bench: it runs to its end.
    engine.CloseInput();
    const std::string total = BenchNodes(engine);
    EXPECT_EQ(total, BENCH_SIGNATURE);
}

// The strong engine's own signature: one thread, emptied tables, no game before each position,
// the bench positions to its fixed depth; the engine named after the command or before it, or
// chosen in the protocol.
TEST(Signature, StrongBenchNodeTotal) {
    const std::vector<std::vector<std::string>> runs = {
        {"bench", "--engine", "strong"}, {"--engine", "strong", "bench"}, {}};
    for (const auto& args : runs) {
        EngineProcess engine(args);
        ASSERT_TRUE(engine.Started());
        if (args.empty()) {
            engine.Send("engine strong");
            engine.Send("bench");
            engine.CloseInput();
        }
        const std::string total = BenchNodes(engine);
        EXPECT_EQ(total, STRONG_BENCH_SIGNATURE)
            << "the strong engine's bench node total changed; re-pin it in "
               "tests/tools/CMakeLists.txt if the change is meant";
    }
}

TEST(Signature, PerftFromTheStart) {
    const long long expected[] = {1,     7,      49,     302,     1469,    7361,
                                  36768, 179740, 845931, 3963680, 18391564};
    EngineProcess engine;
    ASSERT_TRUE(engine.Started());
    for (int depth = 0; depth < int(std::size(expected)); depth++) {
        engine.Send("perft " + std::to_string(depth));
        EXPECT_EQ(engine.ReadLine(600000).value_or("<no answer>"),
                  "perft " + std::to_string(depth) + " " + std::to_string(expected[depth]));
    }
}

}  // namespace
