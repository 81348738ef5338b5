#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// Small random networks in floats, quantised and written as a .qnet file byte by byte from the
// file's description, for the tests and the benchmark of the network's inference.

namespace strong::netfixture {

struct FloatNet {
    int l1, l2, l3, buckets;
    std::vector<float> w1;  // [128][l1], feature-major
    std::vector<float> b1;  // [l1]
    struct Bucket {
        std::vector<float> w2;  // [l2][l1]
        std::vector<float> b2;
        std::vector<float> w3;  // [l3][l2]
        std::vector<float> b3;
        std::vector<float> w4;  // [l3]
        float b4;
    };
    std::vector<Bucket> bucket;
};

struct QuantNet {
    int l1, l2, l3, buckets;
    std::vector<int16_t> w1, b1;
    struct Bucket {
        std::vector<int8_t> w2;
        std::vector<int32_t> b2;
        std::vector<int8_t> w3;
        std::vector<int32_t> b3;
        std::vector<int8_t> w4;
        int32_t b4;
    };
    std::vector<Bucket> bucket;
};

// Weights of the size a trained net has: each layer's sums mostly inside the clamp's range.
inline FloatNet RandomFloatNet(int l1, int l2, int l3, int buckets, uint32_t seed) {
    std::mt19937 rng(seed);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    const auto fill = [&](std::vector<float>& v, size_t n, float lo, float hi) {
        v.resize(n);
        for (float& x : v) x = uniform(lo, hi);
    };
    constexpr float kMost = 127.0f / 64.0f;  // what training allows past the first layer
    const float r2 = std::min(kMost, 1.5f / std::sqrt(float(l1)));
    const float r3 = std::min(kMost, 1.5f / std::sqrt(float(l2)));
    FloatNet n{l1, l2, l3, buckets, {}, {}, {}};
    fill(n.w1, size_t(128) * size_t(l1), -0.25f, 0.25f);
    fill(n.b1, size_t(l1), 0.0f, 0.5f);
    n.bucket.resize(size_t(buckets));
    for (auto& b : n.bucket) {
        fill(b.w2, size_t(l2) * size_t(l1), -r2, r2);
        fill(b.b2, size_t(l2), 0.0f, 0.5f);
        fill(b.w3, size_t(l3) * size_t(l2), -r3, r3);
        fill(b.b3, size_t(l3), 0.0f, 0.5f);
        fill(b.w4, size_t(l3), -kMost, kMost);
        b.b4 = uniform(-1.0f, 1.0f);
    }
    return n;
}

template <typename T>
std::vector<T> Quantised(const std::vector<float>& v, float scale) {
    std::vector<T> q(v.size());
    for (size_t i = 0; i < v.size(); i++) q[i] = static_cast<T>(std::lround(v[i] * scale));
    return q;
}

// The file's quantisation: first layer by 127, weights after it by 64, their biases by 127 * 64.
inline QuantNet Quantise(const FloatNet& f) {
    constexpr float qa = 127.0f, qb = 64.0f;
    QuantNet q{f.l1, f.l2, f.l3, f.buckets, {}, {}, {}};
    q.w1 = Quantised<int16_t>(f.w1, qa);
    q.b1 = Quantised<int16_t>(f.b1, qa);
    for (const auto& b : f.bucket) {
        q.bucket.push_back({Quantised<int8_t>(b.w2, qb), Quantised<int32_t>(b.b2, qa * qb),
                            Quantised<int8_t>(b.w3, qb), Quantised<int32_t>(b.b3, qa * qb),
                            Quantised<int8_t>(b.w4, qb),
                            static_cast<int32_t>(std::lround(b.b4 * qa * qb))});
    }
    return q;
}

// Integers anywhere in their types' ranges: the arithmetic's corners, not a sensible net.
inline QuantNet ExtremeNet(int l1, int l2, int l3, int buckets, uint32_t seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](auto& v, size_t n, int lo, int hi) {
        v.resize(n);
        std::uniform_int_distribution<int> d(lo, hi);
        for (auto& x : v) x = static_cast<std::decay_t<decltype(x)>>(d(rng));
    };
    QuantNet q{l1, l2, l3, buckets, {}, {}, {}};
    // Up to 24 pieces of 1300 stay inside int16 with the bias.
    pick(q.w1, size_t(128) * size_t(l1), -1300, 1300);
    pick(q.b1, size_t(l1), -800, 800);
    q.bucket.resize(size_t(buckets));
    for (auto& b : q.bucket) {
        pick(b.w2, size_t(l2) * size_t(l1), -128, 127);
        pick(b.b2, size_t(l2), -200000, 200000);
        pick(b.w3, size_t(l3) * size_t(l2), -128, 127);
        pick(b.b3, size_t(l3), -200000, 200000);
        // Some sums far past int16 after the shift, for the packing's saturation.
        for (size_t k = 0; k < b.b2.size(); k += 3) b.b2[k] *= 30;
        for (size_t k = 0; k < b.b3.size(); k += 3) b.b3[k] *= 30;
        pick(b.w4, size_t(l3), -128, 127);
        b.b4 = std::uniform_int_distribution<int32_t>(-100000, 100000)(rng);
    }
    return q;
}

// CRC-32 bit by bit, as its definition reads.
inline uint32_t BitwiseCrc32(const std::vector<uint8_t>& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); i++) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

template <typename T>
void PutAll(std::vector<uint8_t>& out, const std::vector<T>& values) {
    for (T v : values) Put(out, static_cast<uint64_t>(static_cast<int64_t>(v)), int(sizeof(T)));
}

// Offsets of the header's fields.
enum HeaderField : size_t {
    kMagic = 0,
    kVersionAt = 4,
    kEncodingAt = 8,
    kL1At = 12,
    kL2At = 16,
    kL3At = 20,
    kBucketsAt = 24,
    kPayloadAt = 28,
    kCrcAt = 36,
    kPayloadStart = 40
};

inline std::vector<uint8_t> Encode(const QuantNet& q) {
    std::vector<uint8_t> out = {'Q', 'N', 'E', 'T'};
    Put(out, 1, 4);
    Put(out, 1, 4);
    Put(out, uint64_t(q.l1), 4);
    Put(out, uint64_t(q.l2), 4);
    Put(out, uint64_t(q.l3), 4);
    Put(out, uint64_t(q.buckets), 4);
    Put(out, 0, 8);  // payload size and checksum, once the payload is known
    Put(out, 0, 4);
    PutAll(out, q.w1);
    PutAll(out, q.b1);
    for (const auto& b : q.bucket) {
        PutAll(out, b.w2);
        PutAll(out, b.b2);
        PutAll(out, b.w3);
        PutAll(out, b.b3);
        PutAll(out, b.w4);
        Put(out, static_cast<uint32_t>(b.b4), 4);
    }
    const uint64_t payload = out.size() - kPayloadStart;
    for (int i = 0; i < 8; i++)
        out[kPayloadAt + size_t(i)] = static_cast<uint8_t>(payload >> (8 * i));
    const uint32_t crc = BitwiseCrc32(out, kPayloadStart);
    for (int i = 0; i < 4; i++) out[kCrcAt + size_t(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return out;
}

}  // namespace strong::netfixture
