// The AVX2 kernels, compiled for that instruction set function by function, so that nothing
// else of this file (or an inline function it shares with others) needs the processor to have it.
#include "strong/network_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace strong::net {
namespace {

[[gnu::target("avx2")]] void Accumulate(int16_t* out, const int16_t* in,
                                        const int16_t* const* added, int addedCount,
                                        const int16_t* const* removed, int removedCount, int n) {
    for (int j = 0; j < n; j += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
        for (int i = 0; i < addedCount; i++)
            v = _mm256_add_epi16(
                v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(added[i] + j)));
        for (int i = 0; i < removedCount; i++)
            v = _mm256_sub_epi16(
                v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(removed[i] + j)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), v);
    }
}

[[gnu::target("avx2")]] void Clamp(const int16_t* in, uint8_t* out, int n) {
    const __m256i top = _mm256_set1_epi8(127);
    for (int j = 0; j < n; j += 32) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j + 16));
        // The pack saturates to 0..255 lane by lane; the permute puts the lanes back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_min_epu8(packed, top));
    }
}

[[gnu::target("avx2")]] void Activate(const int32_t* in, uint8_t* out, int n) {
    const __m256i top = _mm256_set1_epi8(127);
    // The packs work lane by lane, leaving groups of four in the order 0 2 4 6 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int j = 0; j < n; j += 32) {
        const __m256i* z = reinterpret_cast<const __m256i*>(in + j);
        // Saturating to int16, then to 0..255, keeps what the clamp to 0..127 gives.
        const __m256i lo = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_loadu_si256(z), 6),
                                              _mm256_srai_epi32(_mm256_loadu_si256(z + 1), 6));
        const __m256i hi = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_loadu_si256(z + 2), 6),
                                              _mm256_srai_epi32(_mm256_loadu_si256(z + 3), 6));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_min_epu8(bytes, top));
    }
}

// Inputs are 0..127 and weights -128..127, so a pair of products stays within int16 and the
// byte multiply never saturates.
[[gnu::target("avx2")]] inline __m256i DotStep(__m256i sum, __m256i in, const int8_t* weights) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
    const __m256i pairs = _mm256_maddubs_epi16(in, w);
    return _mm256_add_epi32(sum, _mm256_madd_epi16(pairs, _mm256_set1_epi16(1)));
}

[[gnu::target("avx2")]] void Affine(const int8_t* weights, const int32_t* bias, const uint8_t* in,
                                    int n, int rows, int32_t* out) {
    for (int k = 0; k < rows; k += 4) {
        const int8_t* w0 = weights + k * n;
        const int8_t* w1 = w0 + n;
        const int8_t* w2 = w1 + n;
        const int8_t* w3 = w2 + n;
        __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
        for (int j = 0; j < n; j += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
            s0 = DotStep(s0, x, w0 + j);
            s1 = DotStep(s1, x, w1 + j);
            s2 = DotStep(s2, x, w2 + j);
            s3 = DotStep(s3, x, w3 + j);
        }
        // Each 128-bit half of the sum holds the four rows' partial sums in order.
        const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(s0, s1), _mm256_hadd_epi32(s2, s3));
        const __m128i sums =
            _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bias + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi32(sums, b));
    }
}

const Kernels kKernels = {Accumulate, Clamp, Activate, Affine};

}  // namespace

const Kernels* const kAvx2Kernels = &kKernels;

}  // namespace strong::net

#else

namespace strong::net {
const Kernels* const kAvx2Kernels = nullptr;
}  // namespace strong::net

#endif
