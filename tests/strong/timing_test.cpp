#include "strong/timing.h"

#include <gtest/gtest.h>

namespace strong {
namespace {

struct Clock {
    int moveTime, timeLeft, increment, movesToGo;
};

// Whatever the clock, the search never plans past the time it has, and the soft bound (no
// new iteration) comes no later than the hard one (stop at once).
TEST(StrongTiming, NeverPlansPastTheTimeLeft) {
    const Clock clocks[] = {
        {1000, 0, 0, 0},   {1, 0, 0, 0},      {0, 60000, 0, 0}, {0, 60000, 1000, 0},
        {0, 1000, 0, 1},   {0, 20, 0, 0},     {0, 1, 0, 0},     {0, 300000, 0, 40},
        {0, 500, 2000, 0}, {0, 5000, 0, 200}, {0, 100, 100, 1},
    };
    for (const Clock& c : clocks) {
        const TimeBudget b = PlanTime(c.moveTime, c.timeLeft, c.increment, c.movesToGo);
        const int available = c.moveTime > 0 ? c.moveTime : c.timeLeft;
        ASSERT_TRUE(b.Limited());
        EXPECT_GE(b.softMs, 1);
        EXPECT_LE(b.softMs, b.hardMs);
        EXPECT_LE(b.hardMs, available) << c.timeLeft << " " << c.increment;
    }
}

TEST(StrongTiming, AFixedMoveTimeIsUsedWhole) {
    const TimeBudget b = PlanTime(1000, 50000, 0, 0);
    EXPECT_EQ(b.softMs, b.hardMs);
    EXPECT_GE(b.hardMs, 950);
}

TEST(StrongTiming, AClockIsSharedOutOverTheMovesLeft) {
    const TimeBudget sudden = PlanTime(0, 60000, 0, 0);
    EXPECT_LT(sudden.softMs, 60000 / 10);
    EXPECT_LE(sudden.hardMs, 60000 / 3);
    // An increment lets each move take more.
    EXPECT_GT(PlanTime(0, 60000, 2000, 0).softMs, sudden.softMs);
    // The last move before the control may take most of what is left.
    EXPECT_GT(PlanTime(0, 60000, 0, 1).hardMs, 30000);
}

// The share of the soft bound by the best move's stability and the last fall of the score.
TEST(StrongTiming, AStableSearchStopsSoonerAndOneInTroubleLater) {
    struct Case {
        int stable, drop;
        double atLeast, atMost;
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.5},   {2, -40, 1.0, 1.5}, {3, 0, 0.6, 0.99}, {6, 0, 0.3, 0.6},
        {10, 10, 0.3, 0.6}, {0, 30, 1.6, 2.0},  {0, 80, 2.0, 3.0}, {6, 80, 0.8, 1.5},
    };
    for (const Case& c : cases) {
        const double f = SoftBoundFactor(c.stable, c.drop);
        EXPECT_GE(f, c.atLeast) << c.stable << " " << c.drop;
        EXPECT_LE(f, c.atMost) << c.stable << " " << c.drop;
    }
    // More trouble never means less time.
    for (int stable : {0, 3, 6})
        for (int drop = -100; drop < 200; drop += 5)
            EXPECT_LE(SoftBoundFactor(stable, drop), SoftBoundFactor(stable, drop + 5));
}

TEST(StrongTiming, NoTimeNoBound) {
    EXPECT_FALSE(PlanTime(0, 0, 0, 0).Limited());
    EXPECT_FALSE(PlanTime(0, 0, 500, 10).Limited());
}

}  // namespace
}  // namespace strong
