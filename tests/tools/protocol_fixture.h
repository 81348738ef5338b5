#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/tools/engine_process.h"

inline bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A running engine for each test, with its arguments, and the ways of reading its answers.
class ProtocolFixture : public ::testing::Test {
  protected:
    explicit ProtocolFixture(std::vector<std::string> args = {}) : engine(std::move(args)) {}

    void SetUp() override { ASSERT_TRUE(engine.Started()); }

    // One command, one line of answer.
    std::string Ask(const std::string& command) {
        engine.Send(command);
        return engine.ReadLine().value_or("<no answer>");
    }

    // Every line up to and including the bestmove line.
    std::vector<std::string> UntilBestMove() {
        std::vector<std::string> lines;
        while (auto line = engine.ReadLine()) {
            lines.push_back(*line);
            if (StartsWith(*line, "bestmove ")) break;
        }
        return lines;
    }

    EngineProcess engine;
};
