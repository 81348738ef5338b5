/*
 * Shared support for the engine tests: a fixture that resets the global searcher, hash table,
 * killers and stop flags, a hand-driven clock it installs as the host's clock, and helpers that
 * build, compare and print material summaries.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/movegen.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searcher.h"
#include "tests/support/boards.h"

// A clock the tests move by hand: every reading adds Step milliseconds.
struct FakeClock {
    static inline long Now = 0;
    static inline long Step = 0;
    static long Read() {
        // The reading is taken before the step: with Now 100 and Step 5 the calls return 100, then
        // 105.
        const long t = Now;
        Now += Step;
        return t;
    }
};

// Puts the program-wide engine objects back into a known state around each test.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TSearcher.Host = TEngineHost{};
        // Must follow the reset of Host, which would wipe the clock again.
        TSearcher.Host.ClockMs = FakeClock::Read;
        FakeClock::Now = 0;
        FakeClock::Step = 0;
        TSearcher.maxIterDepth = 0;
        TSearcher.timeLimit = 0;
        TSearcher.maxPly = 0;
        TSearcher.evals = 0;
        TSearcher.nodes = 0;
        TSearcher.startTime = 0;
        HashTable->Flush();
        TKillers.ClearKillers();
        DefaultStopRequest = false;
        DefaultMoveReady = false;
    }
    void TearDown() override { TSearcher.Host = TEngineHost{}; }
};

inline std::string MoveText(int* move) {
    char text[16];
    return TMetrics.MoveToStr(move, text);
}

inline TMaterial MaterialOf(int* board) {
    TMaterial m;
    m.SetBoard(board);
    return m;
}

inline bool SameMaterial(const TMaterial& a, const TMaterial& b) {
    // Compares whole objects, so doubleCorners counts too, although SetBoard leaves it alone.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline void PrintTo(const TMaterial& m, std::ostream* os) {
    *os << "{pos " << m.posSum << " adv " << m.whiteAdvance << "/" << m.blackAdvance << " kings "
        << m.whiteKings << "/" << m.blackKings << " men " << m.whiteMen << "/" << m.blackMen << "}";
}
