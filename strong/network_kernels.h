#pragma once

#include <cstdint>

// The inner loops of the network, once portable and once for AVX2. Widths are padded (the
// first layer to 32 units, the others to 32 rows) with zero weights, so no loop has a tail.
// All sums wrap as two's complement, so both paths agree on any file, sensible or not.

namespace strong::net {

struct Kernels {
    // out[j] = in[j] + the added columns' [j] - the removed columns' [j], for j < n (n % 16 == 0).
    void (*accumulate)(int16_t* out, const int16_t* in, const int16_t* const* added, int addedCount,
                       const int16_t* const* removed, int removedCount, int n);
    // out[j] = in[j] clamped to 0..127, for j < n (n % 32 == 0).
    void (*clamp)(const int16_t* in, uint8_t* out, int n);
    // out[j] = (in[j] >> 6) clamped to 0..127, for j < n (n % 32 == 0).
    void (*activate)(const int32_t* in, uint8_t* out, int n);
    // out[k] = bias[k] + sum over j < n of weights[k * n + j] * in[j], for k < rows
    // (n % 32 == 0, rows % 4 == 0).
    void (*affine)(const int8_t* weights, const int32_t* bias, const uint8_t* in, int n, int rows,
                   int32_t* out);
};

extern const Kernels kPortableKernels;
// Null where the build has no AVX2 code; the caller still asks the processor.
extern const Kernels* const kAvx2Kernels;
// AVX-512 (BW, VL) with VNNI's byte dot product; null likewise.
extern const Kernels* const kAvx512Kernels;

}  // namespace strong::net
