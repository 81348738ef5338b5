/*
 * Checks that StartThread obeys ThreadStartsAllowed: with 2 allowed, the third start returns false
 * and leaves its thread without anything to join.
 */
#include "core/threadstart.h"

#include <gtest/gtest.h>

TEST(ThreadStart, AnInjectedLimitRefusesTheStartsPastIt) {
    ThreadStartsAllowed = 2;
    std::atomic<int> ran{0};
    std::thread threads[3];
    bool started[3];
    for (int i = 0; i < 3; i++) started[i] = StartThread(threads[i], [&ran] { ran++; });
    // Put back before the checks, because the limit is global and would outlast this test.
    ThreadStartsAllowed = -1;
    EXPECT_TRUE(started[0]);
    EXPECT_TRUE(started[1]);
    EXPECT_FALSE(started[2]);
    EXPECT_FALSE(threads[2].joinable());
    for (int i = 0; i < 2; i++) threads[i].join();
    EXPECT_EQ(ran, 2);

    std::thread again;
    EXPECT_TRUE(StartThread(again, [] {}));
    again.join();
}
