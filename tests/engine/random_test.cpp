/*
 * Checks the uniform random generator against fixed sequences, its seeding rules and the integer
 * range built on it. The generator's state is global, so a test seeds it before drawing, and equal
 * seeds must give equal sequences.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

namespace {

std::vector<double> Draw(int count) {
    std::vector<double> v;
    for (int i = 0; i < count; i++) v.push_back(RandomUniform());
    return v;
}

TEST(Random, PublishedSelfTest) {
    RandomInitialise(1802, 9373);
    for (int i = 0; i < 20000; i++) RandomUniform();
    const int expected[] = {6533892, 14220222, 7275067, 6172232, 8354498, 10633180};
    for (int value : expected) {
        // Values are multiples of 1/2^24, so scaling by 4096 * 4096 is exact and comparing doubles
        // with == is sound.
        const double u = RandomUniform() * 4096.0 * 4096.0;
        EXPECT_EQ(u, double(value));
    }
}

TEST(Random, FirstValuesForTheTableSeeds) {
    RandomInitialise(21802, 29373);
    EXPECT_EQ(RandomUniform(), 0.5873639583587646);
    EXPECT_EQ(RandomUniform(), 0.09229445457458496);
    EXPECT_EQ(RandomUniform(), 0.011475026607513428);
}

TEST(Random, ValuesAreTwentyFourBitFractions) {
    RandomInitialise(21802, 29373);
    for (double u : Draw(5000)) {
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const double scaled = u * 16777216.0;
        ASSERT_EQ(scaled, double(long(scaled)));
    }
}

TEST(Random, BadSeedsFallBackToTheDefaults) {
    RandomInitialise(1802, 9373);
    const std::vector<double> reference = Draw(200);
    // Each pair has one seed just outside 0 to 31328 or 0 to 30081. One bad seed replaces both:
    // {31329, 0} must not become 1802 with 0.
    const int bad[][2] = {{-1, 5}, {31329, 0}, {0, 30082}, {5, -1}};
    for (auto [ij, kl] : bad) {
        RandomInitialise(ij, kl);
        EXPECT_EQ(Draw(200), reference) << ij << ", " << kl;
    }
    RandomInitialise(31328, 30081);  // the largest valid seeds are taken as they are
    EXPECT_NE(Draw(200), reference);
}

TEST(Random, FirstUseSeedsWithTheDefaults) {
    RandomInitialise(1802, 9373);
    const std::vector<double> reference = Draw(200);
    // Other seeds go in first, so the reference sequence can come only from a new default seeding.
    RandomInitialise(21802, 29373);
    _random_generator_test = 0;  // as before the program's first seeding
    EXPECT_EQ(Draw(200), reference);
    EXPECT_EQ(_random_generator_test, 1);
}

TEST(Random, IntegersCoverBothBounds) {
    RandomInitialise(1802, 9373);
    bool low = false, high = false;
    // With 262145 possible values, four million draws hit each about 15 times on average.
    for (int i = 0; i < 4000000 && !(low && high); i++) {
        const int v = RandomInt(0, 262144);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 262144);
        low |= v == 0;
        high |= v == 262144;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
    // One uniform value per call.
    RandomInitialise(1802, 9373);
    const double u = RandomUniform();
    RandomInitialise(1802, 9373);
    // Both bounds count, so the factor is 19 - 10 + 1 = 10.
    EXPECT_EQ(RandomInt(10, 19), 10 + int(u * 10));
}

}  // namespace
