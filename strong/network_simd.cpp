// The AVX2 and AVX-512 kernels, compiled for those instruction sets function by function, so
// that nothing else of this file (or an inline function it shares with others) needs the
// processor to have them.
#include "strong/network_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace strong::net {
namespace {

// Eight registers at a time: each added or removed column is read in long runs, several loads
// in flight, and its pointer fetched once a block.
constexpr int kRegisters = 8;

[[gnu::target("avx2")]] void Accumulate(int16_t* out, const int16_t* in,
                                        const int16_t* const* added, int addedCount,
                                        const int16_t* const* removed, int removedCount, int n) {
    const auto at = [](const int16_t* p) { return reinterpret_cast<const __m256i*>(p); };
    int j = 0;
    for (; j + 16 * kRegisters <= n; j += 16 * kRegisters) {
        __m256i v[kRegisters];
#pragma GCC unroll 8
        for (int r = 0; r < kRegisters; r++) v[r] = _mm256_loadu_si256(at(in + j) + r);
        for (int i = 0; i < addedCount; i++) {
            const __m256i* column = at(added[i] + j);
#pragma GCC unroll 8
            for (int r = 0; r < kRegisters; r++)
                v[r] = _mm256_add_epi16(v[r], _mm256_loadu_si256(column + r));
        }
        for (int i = 0; i < removedCount; i++) {
            const __m256i* column = at(removed[i] + j);
#pragma GCC unroll 8
            for (int r = 0; r < kRegisters; r++)
                v[r] = _mm256_sub_epi16(v[r], _mm256_loadu_si256(column + r));
        }
#pragma GCC unroll 8
        for (int r = 0; r < kRegisters; r++)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j) + r, v[r]);
    }
    for (; j < n; j += 16) {
        __m256i v = _mm256_loadu_si256(at(in + j));
        for (int i = 0; i < addedCount; i++)
            v = _mm256_add_epi16(v, _mm256_loadu_si256(at(added[i] + j)));
        for (int i = 0; i < removedCount; i++)
            v = _mm256_sub_epi16(v, _mm256_loadu_si256(at(removed[i] + j)));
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

// AVX-512 with its dot-product instruction: twice the width for the accumulator, and a
// multiply-add of bytes into int32 in one step. Exact int32 sums in any order give the same
// bits as the pairs of the AVX2 path, which never saturate on inputs of 0..127.
#define QUORL_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx512vnni")

[[QUORL_AVX512]] void Accumulate512(int16_t* out, const int16_t* in, const int16_t* const* added,
                                    int addedCount, const int16_t* const* removed, int removedCount,
                                    int n) {
    int j = 0;
    for (; j + 32 * kRegisters <= n; j += 32 * kRegisters) {
        __m512i v[kRegisters];
#pragma GCC unroll 8
        for (int r = 0; r < kRegisters; r++) v[r] = _mm512_loadu_si512(in + j + 32 * r);
        for (int i = 0; i < addedCount; i++) {
            const int16_t* column = added[i] + j;
#pragma GCC unroll 8
            for (int r = 0; r < kRegisters; r++)
                v[r] = _mm512_add_epi16(v[r], _mm512_loadu_si512(column + 32 * r));
        }
        for (int i = 0; i < removedCount; i++) {
            const int16_t* column = removed[i] + j;
#pragma GCC unroll 8
            for (int r = 0; r < kRegisters; r++)
                v[r] = _mm512_sub_epi16(v[r], _mm512_loadu_si512(column + 32 * r));
        }
#pragma GCC unroll 8
        for (int r = 0; r < kRegisters; r++) _mm512_storeu_si512(out + j + 32 * r, v[r]);
    }
    for (; j < n; j += 32) {
        __m512i v = _mm512_loadu_si512(in + j);
        for (int i = 0; i < addedCount; i++)
            v = _mm512_add_epi16(v, _mm512_loadu_si512(added[i] + j));
        for (int i = 0; i < removedCount; i++)
            v = _mm512_sub_epi16(v, _mm512_loadu_si512(removed[i] + j));
        _mm512_storeu_si512(out + j, v);
    }
}

// The sums of four rows, from a register of each, in order.
[[QUORL_AVX512]] inline __m128i RowSums(__m256i s0, __m256i s1, __m256i s2, __m256i s3) {
    const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(s0, s1), _mm256_hadd_epi32(s2, s3));
    return _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
}

// The two halves added (extracted with a zero mask: g++ 12's plain cast and extract warn of an
// undefined register).
[[QUORL_AVX512]] inline __m256i Halves(__m512i s) {
    return _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xFF, s, 0),
                            _mm512_maskz_extracti64x4_epi64(0xFF, s, 1));
}

[[QUORL_AVX512]] inline __m256i Load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

[[QUORL_AVX512]] void Affine512(const int8_t* weights, const int32_t* bias, const uint8_t* in,
                                int n, int rows, int32_t* out) {
    for (int k = 0; k < rows; k += 4) {
        const int8_t* w0 = weights + k * n;
        const int8_t* w1 = w0 + n;
        const int8_t* w2 = w1 + n;
        const int8_t* w3 = w2 + n;
        __m128i sums;
        if (n % 64 == 0) {
            __m512i s0 = _mm512_setzero_si512(), s1 = s0, s2 = s0, s3 = s0;
            for (int j = 0; j < n; j += 64) {
                const __m512i x = _mm512_loadu_si512(in + j);
                s0 = _mm512_dpbusd_epi32(s0, x, _mm512_loadu_si512(w0 + j));
                s1 = _mm512_dpbusd_epi32(s1, x, _mm512_loadu_si512(w1 + j));
                s2 = _mm512_dpbusd_epi32(s2, x, _mm512_loadu_si512(w2 + j));
                s3 = _mm512_dpbusd_epi32(s3, x, _mm512_loadu_si512(w3 + j));
            }
            sums = RowSums(Halves(s0), Halves(s1), Halves(s2), Halves(s3));
        } else {
            __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
            for (int j = 0; j < n; j += 32) {
                const __m256i x = Load256(in + j);
                s0 = _mm256_dpbusd_epi32(s0, x, Load256(w0 + j));
                s1 = _mm256_dpbusd_epi32(s1, x, Load256(w1 + j));
                s2 = _mm256_dpbusd_epi32(s2, x, Load256(w2 + j));
                s3 = _mm256_dpbusd_epi32(s3, x, Load256(w3 + j));
            }
            sums = RowSums(s0, s1, s2, s3);
        }
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bias + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi32(sums, b));
    }
}

#undef QUORL_AVX512

// The clamps are a small part of the work: the AVX2 ones serve.
const Kernels kKernels512 = {Accumulate512, Clamp, Activate, Affine512};

}  // namespace

const Kernels* const kAvx2Kernels = &kKernels;
const Kernels* const kAvx512Kernels = &kKernels512;

}  // namespace strong::net

#else

namespace strong::net {
const Kernels* const kAvx2Kernels = nullptr;
const Kernels* const kAvx512Kernels = nullptr;
}  // namespace strong::net

#endif
