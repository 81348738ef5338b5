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

TEST(StrongTiming, NoTimeNoBound) {
    EXPECT_FALSE(PlanTime(0, 0, 0, 0).Limited());
    EXPECT_FALSE(PlanTime(0, 0, 500, 10).Limited());
}

}  // namespace
}  // namespace strong
