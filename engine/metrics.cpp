/*
 * Passes notation requests straight on to the formatting functions of core.
 */
#include "engine/metrics.h"

#include "core/notation.h"

int TMetrics::SquareToNotation(int square) {
    return PublicSquare(square);
}

char* TMetrics::MoveToStr(int* move, char* out) {
    return FormatMove(move, out);
}
