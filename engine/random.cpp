/*
 * Draws pseudo-random numbers from global state: a table of 97 fractions with two running
 * positions, and a separate subtractive term. RandomInitialise fills all of it, RandomUniform
 * advances it one step per value, and RandomInt scales one such value to a range. Every draw
 * changes the shared state, so the numbers depend on the order of the calls.
 */
#include "engine/random.h"

double _random_generator_u[97];
double _random_generator_c;
double _random_generator_cd;
double _random_generator_cm;
int i97;
int j97;
int _random_generator_test = 0;

void RandomInitialise(int ij, int kl) {
    if (ij < 0 || ij > 31328 || kl < 0 || kl > 30081) {
        ij = 1802;
        kl = 9373;
    }
    int i = (ij / 177) % 177 + 2;
    int j = ij % 177 + 2;
    int k = (kl / 169) % 178 + 1;
    int l = kl % 169;
    for (int ii = 0; ii < 97; ii++) {
        double s = 0.0;
        double t = 0.5;
        // Each of the 24 rounds decides one binary digit of the fraction, from 1/2 down to 2^-24.
        for (int jj = 0; jj < 24; jj++) {
            const int m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32) s += t;
            t *= 0.5;
        }
        _random_generator_u[ii] = s;
    }
    _random_generator_c = 362436.0 / 16777216.0;
    _random_generator_cd = 7654321.0 / 16777216.0;
    _random_generator_cm = 16777213.0 / 16777216.0;
    // The positions count from 97 down to 1, hence the - 1 at each table access.
    i97 = 97;
    j97 = 33;
    _random_generator_test = 1;
}

double RandomUniform() {
    if (!_random_generator_test) RandomInitialise(1802, 9373);
    double uni = _random_generator_u[i97 - 1] - _random_generator_u[j97 - 1];
    if (uni <= 0.0) uni += 1.0;
    _random_generator_u[i97 - 1] = uni;
    if (--i97 == 0) i97 = 97;
    if (--j97 == 0) j97 = 97;
    _random_generator_c -= _random_generator_cd;
    if (_random_generator_c < 0.0) _random_generator_c += _random_generator_cm;
    uni -= _random_generator_c;
    if (uni < 0.0) uni += 1.0;
    return uni;
}

int RandomInt(int lower, int upper) {
    return lower + int(RandomUniform() * (upper - lower + 1));
}
