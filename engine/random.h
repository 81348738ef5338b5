#pragma once

// Portable lagged-Fibonacci generator (lags 97 and 33) combined with an arithmetic sequence,
// computed on 24-bit fractions so every platform draws the same numbers from the same seeds.

extern double _random_generator_u[97];
extern double _random_generator_c;
extern double _random_generator_cd;
extern double _random_generator_cm;
extern int i97;
extern int j97;
extern int _random_generator_test;  // 0 until seeded

// Seeds 0 <= ij <= 31328 and 0 <= kl <= 30081; anything else seeds with 1802 and 9373.
void RandomInitialise(int ij, int kl);
// Next value in [0, 1), a multiple of 2^-24; seeds with 1802 and 9373 on first use.
double RandomUniform();
// lower + trunc(RandomUniform() * (upper - lower + 1)); one uniform value, upper included.
int RandomInt(int lower, int upper);
