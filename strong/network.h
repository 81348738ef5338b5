#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/board.h"
#include "strong/bitposition.h"

// The strong engine's learned evaluation: a small network read from a .qnet file, evaluated in
// integers. The first layer's sums (the accumulator) are kept move by move by the search; the
// rest runs at each evaluation. A portable path and the AVX2 and AVX-512 paths give the same
// scores bit for bit.

namespace strong {

namespace net {

constexpr int kInputs = 128;  // 4 kinds of piece by 32 squares
constexpr int kMaxPieces = 24;
constexpr int kMaxL1 = 2048;
constexpr int kMaxL2 = 256;
constexpr int kMaxL3 = 256;
constexpr int kMaxBuckets = 8;
constexpr int kQA = 127;  // activations 0..1 as 0..127
constexpr int kQB = 64;   // weights of layers 2..4 by 64
constexpr int kQBShift = 6;

constexpr uint32_t kVersion = 1;
constexpr uint32_t kEncoding = 1;
constexpr size_t kHeaderBytes = 40;

// Payload bytes of a network of these sizes.
constexpr size_t PayloadBytes(int l1, int l2, int l3, int buckets) {
    const size_t a = size_t(l1), b = size_t(l2), c = size_t(l3);
    const size_t bucket = b * a + 4 * b + c * b + 4 * c + c + 4;
    return 2 * size_t(kInputs) * a + 2 * a + size_t(buckets) * bucket;
}
constexpr size_t kMaxPayloadBytes = PayloadBytes(kMaxL1, kMaxL2, kMaxL3, kMaxBuckets);

// The feature of a piece as the side `view` sees the board when it is to move: own men, own
// kings, the opponent's men, its kings, each by 32 squares numbered from that side's back row.
constexpr int FeatureIndex(TPlayer view, TPlayer owner, bool king, int square) {
    const int s = PublicNumberOf(square);
    const int v = view == BLACK ? s : 33 - s;
    const int kind = (owner == view ? 0 : 2) + (king ? 1 : 0);
    return kind * 32 + v - 1;
}

// The output bucket of a position with this many pieces on the board.
constexpr int BucketOf(int pieces, int buckets) {
    const int b = pieces <= 0 ? 0 : (pieces - 1) * buckets / kMaxPieces;
    return b < buckets - 1 ? b : buckets - 1;
}

struct Kernels;

}  // namespace net

// IEEE CRC-32 as zlib computes it.
uint32_t Crc32(const uint8_t* data, size_t size);

// The first layer's sums of a position for both views (by TPlayer: the side to move then); the
// evaluation takes the view of the side to move. Only the network's own width is used.
struct Accumulator {
    alignas(64) int16_t view[2][net::kMaxL1];
};

struct NetworkShape {
    int l1 = 0, l2 = 0, l3 = 0, buckets = 0;
};

// kAvx512 needs AVX-512 BW and VL with VNNI.
enum class SimdPath { kPortable, kAvx2, kAvx512 };

class Network {
  public:
    Network();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Reads a .qnet file. On failure error says what is wrong (the path first) and the network
    // loaded before, if any, stays as it was. Never while a search uses the network.
    bool Load(const char* path, std::string& error);
    bool LoadFromMemory(const uint8_t* data, size_t size, std::string& error);
    bool Loaded() const { return weights_ != nullptr; }
    NetworkShape Shape() const { return shape_; }
    // Forgets the network: the hand evaluation is used again.
    void Unload();

    // The code path of the accumulator and the layers; the fastest the machine has unless set.
    // False, path unchanged, when the machine lacks it.
    bool SetSimd(SimdPath path);
    SimdPath Simd() const { return simd_; }
    static bool Supports(SimdPath path);

    // Refresh, Update and Evaluate only read the network: any number of threads may call them
    // at once, but none while it loads or changes its path. They need Loaded().

    // The accumulator of a position from nothing.
    void Refresh(const Position& position, Accumulator& accumulator) const;
    // child made from parent (the accumulator of before) for after, a position of a move from
    // before (any position works; the cost grows with the pieces that differ). child may be
    // parent.
    void Update(const Accumulator& parent, const Position& before, const Position& after,
                Accumulator& child) const;
    // The same for one view only (a TPlayer); the other view of child is left as it was.
    void Update(const Accumulator& parent, const Position& before, const Position& after,
                Accumulator& child, int view) const;
    // The score for the side to move, a man worth 100, from the position's accumulator.
    int Evaluate(const Position& position, const Accumulator& accumulator) const;
    // The same with a fresh accumulator (slow: for a root or a test).
    int Evaluate(const Position& position) const;

    // The network the engine plays with; not loaded until someone loads it.
    static Network& Default();

  private:
    struct Weights;

    Weights* weights_ = nullptr;
    NetworkShape shape_{};
    SimdPath simd_ = SimdPath::kPortable;
    const net::Kernels* kernels_;
};

}  // namespace strong
