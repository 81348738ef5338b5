/*
 * Loads a small integer network and scores positions with it. LoadFromMemory checks the file's
 * bytes, unpacks them into one aligned block padded with zeros, and replaces the network in use
 * only once nothing can fail any more. Refresh or Update then fills an accumulator with the first
 * layer's sums, and Evaluate carries it through the other layers. The arithmetic goes through a
 * table of kernels that SetSimd selects, all working on the same padded layout. Refresh, Update
 * and Evaluate follow the weights pointer without a check, so a network must be loaded first.
 */
#include "strong/network.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "strong/network_kernels.h"

namespace strong {

namespace net {
namespace {

// Blocks of a fixed length, which the compiler vectorises for any processor at -O2; the sums
// wrap as the vector adds do.
constexpr int kBlock = 16;

// Writes in plus the added columns minus the removed ones. Each block is finished in a local copy
// before it is stored, so out may be the same array as in. A sum may wrap on the way, since
// additions come before removals, but it ends right as long as the final value fits int16. n must
// be a multiple of kBlock.
void PortableAccumulate(int16_t* out, const int16_t* in, const int16_t* const* added,
                        int addedCount, const int16_t* const* removed, int removedCount, int n) {
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        int16_t v[kBlock];
        for (int j = 0; j < kBlock; j++) v[j] = in[j0 + j];
        for (int i = 0; i < addedCount; i++) {
            const int16_t* column = added[i] + j0;
            for (int j = 0; j < kBlock; j++) v[j] = static_cast<int16_t>(v[j] + column[j]);
        }
        for (int i = 0; i < removedCount; i++) {
            const int16_t* column = removed[i] + j0;
            for (int j = 0; j < kBlock; j++) v[j] = static_cast<int16_t>(v[j] - column[j]);
        }
        for (int j = 0; j < kBlock; j++) out[j0 + j] = v[j];
    }
}

void PortableClamp(const int16_t* in, uint8_t* out, int n) {
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        for (int j = j0; j < j0 + kBlock; j++) {
            const int16_t v = in[j];
            out[j] = static_cast<uint8_t>(v < 0 ? 0 : v > kQA ? kQA : v);
        }
    }
}

void PortableActivate(const int32_t* in, uint8_t* out, int n) {
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        for (int j = j0; j < j0 + kBlock; j++) {
            // The shift takes out the weights' scale of 64: 6400 becomes 100, and 8128 or more
            // ends at 127. Negative sums stay negative under the shift and so become 0.
            const int32_t v = in[j] >> kQBShift;
            out[j] = static_cast<uint8_t>(v < 0 ? 0 : v > kQA ? kQA : v);
        }
    }
}

// Each output is its bias plus the product of one row of weights with the input. Rows lie n apart,
// so n must be the padded width that the weights were stored with.
void PortableAffine(const int8_t* weights, const int32_t* bias, const uint8_t* in, int n, int rows,
                    int32_t* out) {
    for (int k = 0; k < rows; k++) {
        const int8_t* w = weights + k * n;
        // At most 2048 products of 127 by 128: far inside int32.
        int32_t lanes[kBlock] = {};
        for (int j0 = 0; j0 < n; j0 += kBlock)
            for (int j = 0; j < kBlock; j++) lanes[j] += w[j0 + j] * in[j0 + j];
        int32_t sum = 0;
        for (int j = 0; j < kBlock; j++) sum += lanes[j];
        // The bias comes from the file and may be any int32, so the addition is done unsigned,
        // where overflow wraps instead of being undefined.
        out[k] = static_cast<int32_t>(static_cast<uint32_t>(bias[k]) + static_cast<uint32_t>(sum));
    }
}

}  // namespace

const Kernels kPortableKernels = {PortableAccumulate, PortableClamp, PortableActivate,
                                  PortableAffine};

namespace {

// RoundUp(40, 32) is 71 / 32 * 32 = 64; a multiple of 32 stays as it is.
constexpr int RoundUp(int n, int to) {
    return (n + to - 1) / to * to;
}

// Feature of each piece by view, owner, king and square.
struct FeatureTable {
    int index[2][2][2][kSquares];
};

// Worked out at compile time, so that Refresh and Update find a piece's column by lookup instead
// of renumbering its square for each view.
constexpr FeatureTable MakeFeatureTable() {
    FeatureTable t{};
    for (int view = 0; view < 2; view++)
        for (int owner = 0; owner < 2; owner++)
            for (int king = 0; king < 2; king++)
                for (int s = 0; s < kSquares; s++)
                    t.index[view][owner][king][s] =
                        FeatureIndex(TPlayer(view), TPlayer(owner), king != 0, s);
    return t;
}

constexpr FeatureTable kFeatures = MakeFeatureTable();

// Little-endian fields, whatever the machine's order.
struct Reader {
    // Moves forward with every read and knows no end: the caller must have checked that enough
    // bytes are there.
    const uint8_t* at;

    uint32_t U32() {
        const uint32_t v =
            uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        at += 4;
        return v;
    }
    uint64_t U64() {
        // The low half gets its own statement because the operands of | may be evaluated in either
        // order, and each U32 call moves the pointer.
        const uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int16_t I16() {
        const auto v = static_cast<uint16_t>(at[0] | at[1] << 8);
        at += 2;
        return static_cast<int16_t>(v);
    }
    int8_t I8() { return static_cast<int8_t>(*at++); }
};

// What the error messages call a size field.
bool SizeInRange(const char* name, uint32_t value, int most, std::string& error) {
    if (value >= 1 && value <= uint32_t(most)) return true;
    error = std::string(name) + " = " + std::to_string(value) + " is out of range 1.." +
            std::to_string(most);
    return false;
}

}  // namespace
}  // namespace net

// Takes a byte at a time through a table built at compile time, each entry being the effect of
// eight single-bit steps, low bit first. Empty input gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static constexpr auto kTable = [] {
        struct {
            uint32_t entry[256];
        } t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entry[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = kTable.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The weights padded for the kernels (zeros beyond the file's sizes), in one aligned block.
struct Network::Weights {
    // The pointers lead into the block owned by Weights, so a bucket frees nothing itself.
    struct Bucket {
        const int8_t* w2;  // [l2p][l1p]
        const int32_t* b2;
        const int8_t* w3;  // [l3p][l2p]
        const int32_t* b3;
        const int8_t* w4;  // [4][l3p]: the output's row, then zeros for the kernel's step
        int32_t b4[4];     // the output's bias, then zeros
    };
    // The padded widths, which are the strides of the arrays below; the file's own sizes are kept
    // in shape_.
    int l1p, l2p, l3p, buckets;
    const int16_t* w1;  // [kInputs][l1p]
    const int16_t* b1;  // [l1p]
    Bucket bucket[net::kMaxBuckets];
    // Start of the allocation that all the arrays share. It comes from aligned_alloc and must go
    // back through std::free, not delete.
    void* block;
};

// Starts on the portable kernels, which stay in place if neither SetSimd call succeeds, so
// kernels_ is never null.
Network::Network() : kernels_(&net::kPortableKernels) {
    if (!SetSimd(SimdPath::kAvx512)) SetSimd(SimdPath::kAvx2);
}

Network::~Network() {
    Unload();
}

// Does nothing when no network is loaded, so it can be called repeatedly. The block goes first
// because its address is held in the struct deleted next. The chosen code path is kept.
void Network::Unload() {
    if (weights_ == nullptr) return;
    std::free(weights_->block);
    delete weights_;
    weights_ = nullptr;
    shape_ = NetworkShape{};
}

// A vector path needs both its kernels in this build, where the pointer may be null, and the
// processor's support for the instructions.
bool Network::Supports(SimdPath path) {
    if (path == SimdPath::kPortable) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();  // in case this runs before the library's own constructors
    if (path == SimdPath::kAvx512)
        return net::kAvx512Kernels != nullptr && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vnni");
    return net::kAvx2Kernels != nullptr && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Can be called before or after loading: the layout of the weights does not depend on the path, so
// nothing has to be repacked.
bool Network::SetSimd(SimdPath path) {
    if (!Supports(path)) return false;
    simd_ = path;
    kernels_ = path == SimdPath::kAvx512 ? net::kAvx512Kernels
               : path == SimdPath::kAvx2 ? net::kAvx2Kernels
                                         : &net::kPortableKernels;
    return true;
}

// Built on the first call, and C++ makes that first call well defined even when several threads
// arrive together.
Network& Network::Default() {
    static Network network;
    return network;
}

// The checks build on one another: the length allows the header to be read, the ranges allow the
// sizes to be used as int, and the exact payload size allows the Reader to run without bounds
// checks. The old network is not touched until the end.
bool Network::LoadFromMemory(const uint8_t* data, size_t size, std::string& error) {
    using namespace net;
    if (size < kHeaderBytes) {
        error = "too short for a network file: " + std::to_string(size) +
                " bytes, the header alone takes " + std::to_string(kHeaderBytes);
        return false;
    }
    if (std::memcmp(data, "QNET", 4) != 0) {
        error = "not a network file: it does not start with QNET";
        return false;
    }
    Reader header{data + 4};
    const uint32_t version = header.U32();
    if (version != kVersion) {
        error = "network file version " + std::to_string(version) +
                "; this program reads version " + std::to_string(kVersion);
        return false;
    }
    const uint32_t encoding = header.U32();
    if (encoding != kEncoding) {
        error = "network input encoding " + std::to_string(encoding) +
                "; this program reads encoding " + std::to_string(kEncoding);
        return false;
    }
    // Declarators are initialised from left to right, so the four fields are read in file order.
    const uint32_t l1 = header.U32(), l2 = header.U32(), l3 = header.U32(), buckets = header.U32();
    if (!SizeInRange("L1", l1, kMaxL1, error) || !SizeInRange("L2", l2, kMaxL2, error) ||
        !SizeInRange("L3", l3, kMaxL3, error) ||
        !SizeInRange("buckets", buckets, kMaxBuckets, error))
        return false;
    const uint64_t payload = header.U64();
    // The last header field: with the mark's 4 bytes, six fields of 4 and one of 8, it ends at
    // byte 40, which is kHeaderBytes.
    const uint32_t crc = header.U32();
    const size_t expected = PayloadBytes(int(l1), int(l2), int(l3), int(buckets));
    const std::string layers = std::to_string(l1) + "x" + std::to_string(l2) + "x" +
                               std::to_string(l3) + " with " + std::to_string(buckets) +
                               (buckets == 1 ? " bucket" : " buckets");
    if (payload != expected) {
        error = "the header gives " + std::to_string(payload) + " payload bytes, but layers of " +
                layers + " take " + std::to_string(expected);
        return false;
    }
    // Cannot wrap below zero, since size was checked against the header first. The match must be
    // exact; extra bytes are refused as well as missing ones.
    const size_t held = size - kHeaderBytes;
    if (held != expected) {
        error = (held < expected ? "truncated: " : "trailing data: ") + std::to_string(held) +
                " payload bytes after the header, where " + layers + " take " +
                std::to_string(expected);
        return false;
    }
    const uint8_t* body = data + kHeaderBytes;
    const uint32_t actual = Crc32(body, held);
    if (actual != crc) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "checksum 0x%08" PRIx32 " in the header, 0x%08" PRIx32
                      " of the payload: the file is damaged",
                      crc, actual);
        error = text;
        return false;
    }

    // One block: every array padded and starting on 64 bytes.
    const int l1p = RoundUp(int(l1), 32), l2p = RoundUp(int(l2), 32), l3p = RoundUp(int(l3), 32);
    // Rounding every array to 64 bytes keeps the next one aligned, and makes the total a multiple
    // of the alignment, as aligned_alloc requires.
    const auto padded = [](size_t bytes) { return (bytes + 63) / 64 * 64; };
    const size_t w1Bytes = padded(size_t(kInputs) * size_t(l1p) * 2),
                 b1Bytes = padded(size_t(l1p) * 2);
    const size_t w2Bytes = padded(size_t(l2p) * size_t(l1p)), b2Bytes = padded(size_t(l2p) * 4);
    const size_t w3Bytes = padded(size_t(l3p) * size_t(l2p)), b3Bytes = padded(size_t(l3p) * 4);
    const size_t w4Bytes = padded(4 * size_t(l3p));
    const size_t bucketBytes = w2Bytes + b2Bytes + w3Bytes + b3Bytes + w4Bytes;
    const size_t total = w1Bytes + b1Bytes + buckets * bucketBytes;
    auto* block = static_cast<uint8_t*>(std::aligned_alloc(64, total));
    // Failure gives null here instead of an exception, so both allocations are tested together;
    // free and delete accept whichever is null.
    auto* weights = new (std::nothrow) Weights{};
    if (block == nullptr || weights == nullptr) {
        std::free(block);
        delete weights;
        error = "out of memory for a network of " + layers;
        return false;
    }
    // The loops below write only the file's real sizes, so this is what sets the padding to zero.
    std::memset(block, 0, total);
    weights->block = block;
    weights->l1p = l1p;
    weights->l2p = l2p;
    weights->l3p = l3p;
    weights->buckets = int(buckets);

    Reader in{body};
    uint8_t* at = block;
    auto* w1 = reinterpret_cast<int16_t*>(at);
    // The file packs its rows l1 apart, while in memory they lie l1p apart. The Reader never
    // skips, so this and the following loops must keep the file's order: w1, b1, then for each
    // bucket w2, b2, w3, b3, w4 and b4.
    for (int i = 0; i < kInputs; i++)
        for (uint32_t j = 0; j < l1; j++) w1[i * l1p + int(j)] = in.I16();
    at += w1Bytes;
    auto* b1 = reinterpret_cast<int16_t*>(at);
    for (uint32_t j = 0; j < l1; j++) b1[j] = in.I16();
    at += b1Bytes;
    weights->w1 = w1;
    weights->b1 = b1;
    // The accumulator's sums must fit int16 for any position: at most 24 pieces, so the 24
    // largest weights of a unit with its bias.
    for (uint32_t j = 0; j < l1; j++) {
        int magnitude[kInputs];
        for (int i = 0; i < kInputs; i++) magnitude[i] = std::abs(int(w1[i * l1p + int(j)]));
        // Brings the 24 largest magnitudes to the front in no particular order, which is enough
        // for a sum and cheaper than a full sort.
        std::nth_element(magnitude, magnitude + kMaxPieces - 1, magnitude + kInputs,
                         std::greater<int>());
        int reach = std::abs(int(b1[j]));
        for (int i = 0; i < kMaxPieces; i++) reach += magnitude[i];
        // A bias of 1000 with 24 weights of 1300 reaches 32200 and passes; with weights of 1400 it
        // reaches 34600 and is refused. Since the kernels wrap silently, this is the only place
        // where such a network is caught.
        if (reach > INT16_MAX) {
            std::free(block);
            delete weights;
            error = "first-layer unit " + std::to_string(j) + " can sum to " +
                    std::to_string(reach) + ", beyond int16 (32767)";
            return false;
        }
    }
    // Cuts each bucket's arrays from the block in the order their sizes were added up in
    // bucketBytes; the two must change together.
    for (uint32_t b = 0; b < buckets; b++) {
        auto* w2 = reinterpret_cast<int8_t*>(at);
        auto* b2 = reinterpret_cast<int32_t*>(at + w2Bytes);
        auto* w3 = reinterpret_cast<int8_t*>(at + w2Bytes + b2Bytes);
        auto* b3 = reinterpret_cast<int32_t*>(at + w2Bytes + b2Bytes + w3Bytes);
        auto* w4 = reinterpret_cast<int8_t*>(at + w2Bytes + b2Bytes + w3Bytes + b3Bytes);
        at += bucketBytes;
        for (uint32_t k = 0; k < l2; k++)
            for (uint32_t j = 0; j < l1; j++) w2[int(k) * l1p + int(j)] = in.I8();
        for (uint32_t k = 0; k < l2; k++) b2[k] = in.I32();
        for (uint32_t k = 0; k < l3; k++)
            for (uint32_t j = 0; j < l2; j++) w3[int(k) * l2p + int(j)] = in.I8();
        for (uint32_t k = 0; k < l3; k++) b3[k] = in.I32();
        for (uint32_t k = 0; k < l3; k++) w4[k] = in.I8();
        // The output bias is the last field of a bucket in the file, so it is read here, after w4.
        weights->bucket[b] = Weights::Bucket{w2, b2, w3, b3, w4, {in.I32(), 0, 0, 0}};
    }

    // Comes after the last possible failure, so a refused file leaves the old network working. It
    // also clears shape_, which therefore has to be set afterwards.
    Unload();
    weights_ = weights;
    shape_ = NetworkShape{int(l1), int(l2), int(l3), int(buckets)};
    return true;
}

bool Network::Load(const char* path, std::string& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::string(path) + ": cannot open: " + std::strerror(errno);
        return false;
    }
    // One byte more than the largest network, to tell a file that is too large.
    const size_t capacity = net::kHeaderBytes + net::kMaxPayloadBytes + 1;
    auto* data = static_cast<uint8_t*>(std::malloc(capacity));
    if (data == nullptr) {
        std::fclose(file);
        error = std::string(path) + ": out of memory to read it";
        return false;
    }
    // A full buffer means that the file has at least one byte too many; the test below relies on
    // that extra byte in the capacity.
    const size_t size = std::fread(data, 1, capacity, file);
    const bool failed = std::ferror(file) != 0;
    // Saved at once, because fclose may change errno before the message is made.
    const int readError = errno;
    std::fclose(file);
    bool ok = false;
    if (failed) {
        error = std::string(path) + ": cannot read: " + std::strerror(readError);
    } else if (size == capacity) {
        error = std::string(path) + ": larger than any network file (" +
                std::to_string(capacity - 1) + " bytes at most)";
    } else {
        ok = LoadFromMemory(data, size, error);
        if (!ok) error = std::string(path) + ": " + error;
    }
    std::free(data);
    return ok;
}

// Starts each view from the biases and adds one column for each piece. The four sets of owner and
// kind do not overlap, so at most 32 columns are gathered and active cannot overflow.
void Network::Refresh(const Position& position, Accumulator& accumulator) const {
    const Weights& w = *weights_;
    for (int view = 0; view < 2; view++) {
        const int16_t* active[kSquares];
        int count = 0;
        for (int owner = 0; owner < 2; owner++) {
            for (int king = 0; king < 2; king++) {
                Bitboard set = position.pieces[owner] & (king ? position.kings : ~position.kings);
                while (set != 0) {
                    const int s = PopLowest(set);
                    active[count++] = w.w1 + net::kFeatures.index[view][owner][king][s] * w.l1p;
                }
            }
        }
        kernels_->accumulate(accumulator.view[view], w.b1, active, count, nullptr, 0, w.l1p);
    }
}

void Network::Update(const Accumulator& parent, const Position& before, const Position& after,
                     Accumulator& child) const {
    for (int view = 0; view < 2; view++) Update(parent, before, after, child, view);
}

// Compares the four piece sets of the two positions and applies only the differences. A plain step
// removes one column and adds one; capturing a single piece removes two and adds one. A man that
// crowns leaves the men's set and enters the kings', so it needs no special case.
void Network::Update(const Accumulator& parent, const Position& before, const Position& after,
                     Accumulator& child, int view) const {
    const Weights& w = *weights_;
    // A square leaves at most one set and enters at most one.
    const int16_t* added[kSquares];
    const int16_t* removed[kSquares];
    int addedCount = 0, removedCount = 0;
    for (int owner = 0; owner < 2; owner++) {
        for (int king = 0; king < 2; king++) {
            const Bitboard was = before.pieces[owner] & (king ? before.kings : ~before.kings);
            const Bitboard is = after.pieces[owner] & (king ? after.kings : ~after.kings);
            const int* index = net::kFeatures.index[view][owner][king];
            for (Bitboard gone = was & ~is; gone != 0;)
                removed[removedCount++] = w.w1 + index[PopLowest(gone)] * w.l1p;
            for (Bitboard come = is & ~was; come != 0;)
                added[addedCount++] = w.w1 + index[PopLowest(come)] * w.l1p;
        }
    }
    // With child the same as parent this works in place, as the kernel reads each block before
    // writing it.
    kernels_->accumulate(child.view[view], parent.view[view], added, addedCount, removed,
                         removedCount, w.l1p);
}

// Takes the bucket from the number of pieces: with 8 buckets, 24 pieces give 23 * 8 / 24 = 7 and
// 12 give 3. The layers then alternate, affine and activate, each reading what the one before
// wrote.
int Network::Evaluate(const Position& position, const Accumulator& accumulator) const {
    const Weights& w = *weights_;
    const int pieces = PopCount(position.Occupied());
    const Weights::Bucket& b = w.bucket[net::BucketOf(pieces, w.buckets)];
    // Sized for the largest network and left uninitialised. The limits are multiples of 32
    // themselves, so padded widths always fit, and each kernel fills all that the next one reads.
    alignas(64) uint8_t a1[net::kMaxL1];
    alignas(64) int32_t z2[net::kMaxL2];
    alignas(64) uint8_t a2[net::kMaxL2];
    alignas(64) int32_t z3[net::kMaxL3];
    alignas(64) uint8_t a3[net::kMaxL3];
    alignas(64) int32_t out[4];
    // The only step that depends on the side to move; the other view is not read.
    kernels_->clamp(accumulator.view[position.side], a1, w.l1p);
    kernels_->affine(b.w2, b.b2, a1, w.l1p, w.l2p, z2);
    kernels_->activate(z2, a2, w.l2p);
    kernels_->affine(b.w3, b.b3, a2, w.l2p, w.l3p, z3);
    kernels_->activate(z3, a3, w.l3p);
    // Works out four rows because of the kernel's step; only the first is the score, the others
    // having zero weights and bias.
    kernels_->affine(b.w4, b.b4, a3, w.l3p, 4, out);
    // One unit of output is 127 * 64 = 8128, which scores 100, so 4064 scores 50. The product is
    // taken in 64 bits because a large output times 100 would overflow int32.
    return static_cast<int>(int64_t(out[0]) * 100 / (net::kQA * net::kQB));
}

// Fills both views although only the mover's is read, and puts an Accumulator of 8 KiB on the
// stack.
int Network::Evaluate(const Position& position) const {
    Accumulator accumulator;
    Refresh(position, accumulator);
    return Evaluate(position, accumulator);
}

}  // namespace strong
