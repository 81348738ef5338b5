// Measures codings of the win/loss/draw files on real databases: reads every slice's values
// with the reader, marks the positions with a capture (never read, so free to take any value),
// and reports the bytes each coding would take. Sampled ranges of positions stand for the whole
// (every eighth range of 131 072 positions), so that a coding is judged in seconds.
//
//   egdb_coding DIR [PIECES] [--all]
//   egdb_coding DIR PIECES --distances T...   (the distance files re-coded at each threshold)
#include <zdict.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "egdb/blockfile.h"
#include "egdb/index.h"
#include "egdb/slicefile.h"

namespace {

// Counted in positions, like the block sizes. Each block size in the table divides this, so
// cutting a slice into ranges moves no block boundary; a size that did not would add a short block
// at the end of each full range.
const uint64_t RANGE = 131072;
const int THREADS = 4;

// One slice in memory, one byte a position in the index's order. Take v & 3 for the value and v &
// 4 for the capture mark: value 1 with a capture is stored as 5.
struct TSliceData {
    TSliceKey key;
    std::vector<uint8_t> values;  // value | capture << 2
};

// Runs body(0) to body(n - 1) on THREADS threads and returns when all are done. The calls overlap
// and come in no fixed order, so a body may write only to its own element or to atomics.
void Parallel(size_t n, const std::function<void(size_t)>& body) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++)
        threads.emplace_back([&] {
            // next++ hands each index to one thread only. A thread asks for another as soon as it
            // is free, so a few large slices do not hold up the rest.
            for (size_t i; (i = next++) < n;) body(i);
        });
    // The threads use next and body by reference, so they must end before this function returns.
    for (auto& t : threads) t.join();
}

// Reads the slices of 1 to `pieces` pieces into `all`, false if any cannot be read. A failed slice
// ends only its own body; the others are still read, so each unopened file gets its message.
bool Load(const std::string& dir, int pieces, std::vector<TSliceData>& all) {
    // All entries are added before the threads start: growing the vector later would move the
    // elements the workers hold references to.
    for (int p = 1; p <= pieces; p++)
        for (const TSliceKey& key : EgdbSlices(p)) all.push_back({key, {}});
    std::atomic<bool> ok{true};
    Parallel(all.size(), [&](size_t s) {
        TSliceData& d = all[s];
        const TSliceIndex index(d.key);
        TBlockFile file;
        std::string why;
        if (!file.Open(SlicePath(dir, d.key), EGDB_WLD_BLOCKS, d.key, index.Size(), why)) {
            std::fprintf(stderr, "%s: %s\n", SlicePath(dir, d.key).c_str(), why.c_str());
            ok = false;
            return;
        }
        d.values.resize(size_t(index.Size()));
        std::vector<uint8_t> block(EGDB_BLOCK_BYTES * 4);
        const uint64_t per = uint64_t(file.PositionsPerBlock());
        for (uint64_t i = 0; i < index.Size(); i++) {
            // A block is read once, on reaching its first position, and serves the next `per`
            // positions. If per were 10, position 23 would be value 3 of block 2.
            if (i % per == 0 && !file.Read(uint32_t(i / per), block.data())) {
                ok = false;
                return;
            }
            TEgdbPosition position;
            index.Position(i, position);
            // The mark is worked out from the position itself, since the file's value there says
            // nothing about a capture.
            const bool capture = EgdbHasCapture(EgdbBitsOf(position));
            d.values[i] = uint8_t(EgdbWldAt(block.data(), i % per) | (capture ? 4 : 0));
        }
    });
    return ok;
}

// A coding: how the don't-care positions are filled, how positions go into bytes, the block's
// positions and the packer.
enum TFill { FILL_PREVIOUS, FILL_MODE, FILL_RUNS };
// Four, one and five positions a byte. Five fit in base 3 because 3^5 = 243 is within a byte's 256
// values.
enum TPack { PACK_2BIT, PACK_BYTE, PACK_BASE3 };

// The table in main fills these fields by position, so their order here matters; rows that leave
// out the last one get order 0, the files' own.
struct TCoding {
    std::string name;
    TFill fill;
    TPack pack;
    // In positions, not bytes: 16384 positions are 4096 bytes at 2 bits each but 16384 bytes at
    // one byte each, before compression.
    uint64_t block;
    int level;
    size_t dictionary;  // bytes of a trained dictionary; 0 for none
    int order = 0;  // of the index's parts (men, mover's kings, other's kings), slowest first; 6:
                    // the best a slice
};

// The slice's values in another order of the index's three parts: orders[o] lists the parts
// slowest first (0 men, 1 mover's kings, 2 other's kings).
const int ORDERS[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Splits each index into its three mixed-radix digits and joins them again in the order ORDERS[o].
// With radixes 2, 3, 4, index 17 has digits 1, 1, 1; order 5 (last part slowest) puts it at ((1 *
// 3) + 1) * 2 + 1 = 9. The mapping is one to one, so every element of the result is written once.
std::vector<uint8_t> Reordered(const TSliceData& d, int o) {
    const TSliceKey& k = d.key;
    // Kings stand on squares the men leave free, and the other side's kings on those the mover's
    // kings leave too, hence the shrinking first argument of the two binomials.
    const int free = 32 - k.moverMen - k.otherMen;
    const uint64_t mkc = EgdbBinomial(free, k.moverKings);
    const uint64_t okc = EgdbBinomial(free - k.moverKings, k.otherKings);
    // The men's count is what remains after dividing out both king counts. This holds only while
    // the index keeps men slowest and the other side's kings fastest.
    const uint64_t radix[3] = {d.values.size() / (mkc * okc), mkc, okc};
    std::vector<uint8_t> out(d.values.size());
    for (uint64_t i = 0; i < d.values.size(); i++) {
        const uint64_t part[3] = {i / (mkc * okc), i / okc % mkc, i % okc};
        uint64_t j = 0;
        for (int q = 0; q < 3; q++) j = j * radix[ORDERS[o][q]] + part[ORDERS[o][q]];
        out[j] = d.values[i];
    }
    return out;
}

// Fills the don't-care positions of values [first, first + n) into out (0..2 each).
void Fill(const uint8_t* v, uint64_t n, TFill fill, uint8_t* out) {
    // Only known values vote. On a tie max_element returns the first, so the lower value wins, and
    // a block with nothing but captures gets mode 0.
    int count[3] = {0, 0, 0};
    for (uint64_t i = 0; i < n; i++)
        if (!(v[i] & 4)) count[v[i] & 3]++;
    const int mode = int(std::max_element(count, count + 3) - count);
    if (fill == FILL_MODE) {
        for (uint64_t i = 0; i < n; i++) out[i] = (v[i] & 4) ? uint8_t(mode) : uint8_t(v[i] & 3);
        return;
    }
    // FILL_PREVIOUS: the value before; FILL_RUNS: a gap between two runs takes the value of
    // the following one if the one before is shorter... (both merge runs; previous is simplest)
    uint8_t last = uint8_t(mode);
    // The two run fills differ only here, in a gap at the head of the block: FILL_PREVIOUS starts
    // it with the mode, FILL_RUNS with the first known value. Without any known value both keep
    // the mode.
    if (fill == FILL_RUNS) {
        // The first known value, so that a block starting in a gap does not open a run.
        for (uint64_t i = 0; i < n; i++)
            if (!(v[i] & 4)) {
                last = v[i] & 3;
                break;
            }
    }
    // Each gap extends the run before it. For ? ? 2 ? 0 0 the mode is 0: FILL_PREVIOUS gives 0 0 2
    // 2 0 0, FILL_RUNS 2 2 2 2 0 0, and FILL_MODE above 0 0 2 0 0 0.
    for (uint64_t i = 0; i < n; i++) {
        if (!(v[i] & 4)) last = v[i] & 3;
        out[i] = last;
    }
}

// Returns the bytes written to out, which needs room for n of them, the PACK_BYTE case. The values
// must already be filled to 0..2; a capture mark left in would spill into neighbouring positions.
size_t Pack(const uint8_t* filled, uint64_t n, TPack pack, uint8_t* out) {
    if (pack == PACK_BYTE) {
        std::memcpy(out, filled, n);
        return n;
    }
    if (pack == PACK_2BIT) {
        const size_t bytes = (n + 3) / 4;
        // The bytes are built by OR, and the buffer still holds the previous block. The first
        // position takes the lowest bits: 1, 2, 0, 1 packs to 1 + 8 + 0 + 64 = 73.
        std::memset(out, 0, bytes);
        for (uint64_t i = 0; i < n; i++) out[i / 4] |= uint8_t(filled[i] << (2 * (i % 4)));
        return bytes;
    }
    const size_t bytes = (n + 4) / 5;
    for (size_t b = 0; b < bytes; b++) {
        int x = 0;
        // Running from the last digit down makes the first position the lowest digit: 1, 2, 0, 1
        // gives 1 + 6 + 0 + 27 = 34. Positions past the end count as 0.
        for (int k = 4; k >= 0; k--) {
            const uint64_t i = b * 5 + uint64_t(k);
            x = x * 3 + (i < n ? filled[i] : 0);
        }
        out[b] = uint8_t(x);
    }
    return bytes;
}

// Takes about one range in eight, by a hash of slice and range rather than at random, so that
// every coding is measured on the same ranges and their sizes compare.
bool Sampled(size_t slice, uint64_t range) {
    uint64_t h = (uint64_t(slice) * 0x9e3779b97f4a7c15ULL) ^ (range * 0xbf58476d1ce4e5b9ULL);
    h ^= h >> 31;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 29;
    return h % 8 == 0;
}

// Blocks of the sample as the packer sees them, for training.
std::vector<uint8_t> TrainingBlocks(const std::vector<TSliceData>& all, const TCoding& c,
                                    std::vector<size_t>& sizes) {
    // Samples lie end to end with their lengths in sizes, the form the zstd trainer takes.
    std::vector<uint8_t> samples;
    std::vector<uint8_t> filled(c.block), packed(c.block);
    uint64_t k = 0;
    for (size_t s = 0; s < all.size(); s++) {
        const uint64_t size = all[s].values.size();
        for (uint64_t first = 0; first < size; first += c.block) {
            // k counts on across slices, so blocks 0, 53, 106 and so on of the whole set are
            // taken, and small slices are not each sampled from their first block.
            if (k++ % 53 != 0) continue;
            const uint64_t n = std::min(c.block, size - first);
            Fill(all[s].values.data() + first, n, c.fill, filled.data());
            const size_t bytes = Pack(filled.data(), n, c.pack, packed.data());
            samples.insert(samples.end(), packed.begin(), packed.begin() + ptrdiff_t(bytes));
            sizes.push_back(bytes);
        }
    }
    return samples;
}

struct TResult {
    double bytes = 0;   // estimated for the whole set, index included
    double blocks = 0;  // the whole set's
};

// Compresses each slice's blocks one by one, as separately readable blocks must be, and scales the
// sum up to the whole set unless `whole` is set.
TResult Measure(const std::vector<TSliceData>& all, const TCoding& c, bool whole) {
    std::vector<uint8_t> dictionary;
    if (c.dictionary > 0) {
        std::vector<size_t> sizes;
        const std::vector<uint8_t> samples = TrainingBlocks(all, c, sizes);
        dictionary.resize(c.dictionary);
        const size_t got =
            ZDICT_trainFromBuffer(dictionary.data(), dictionary.size(), samples.data(),
                                  sizes.data(), unsigned(sizes.size()));
        if (ZDICT_isError(got)) {
            std::fprintf(stderr, "training: %s\n", ZDICT_getErrorName(got));
            return {};
        }
        // The trainer may use less than the room given; only the bytes it filled form the
        // dictionary.
        dictionary.resize(got);
    }
    std::atomic<uint64_t> sampledBytes{0}, allBlocks{0};
    Parallel(all.size(), [&](size_t s) {
        uint64_t bestBytes = ~uint64_t(0), bestBlocks = 0;
        // Order 6 tries 0 to 5 and keeps the smallest result for this slice; any other order makes
        // a single pass.
        for (int o = c.order == 6 ? 0 : c.order; o <= (c.order == 6 ? 5 : c.order); o++) {
            const std::vector<uint8_t> values = o == 0 ? all[s].values : Reordered(all[s], o);
            // Made inside the worker because a zstd context cannot serve two threads at once.
            ZSTD_CCtx* context = ZSTD_createCCtx();
            ZSTD_CDict* cdict = dictionary.empty() ? nullptr
                                                   : ZSTD_createCDict(dictionary.data(),
                                                                      dictionary.size(), c.level);
            std::vector<uint8_t> filled(c.block), packed(c.block), out(ZSTD_compressBound(c.block));
            const uint64_t size = all[s].values.size();
            uint64_t bytes = 0, blocks = 0;
            for (uint64_t range = 0; range * RANGE < size; range++) {
                const uint64_t end = std::min(size, (range + 1) * RANGE);
                // Counted before the sampling test, so the number of blocks is exact even when the
                // bytes are an estimate.
                for (uint64_t first = range * RANGE; first < end; first += c.block) blocks++;
                if (!whole && !Sampled(s, range)) continue;
                for (uint64_t first = range * RANGE; first < end; first += c.block) {
                    // The last block of a slice may be short: with 200000 positions and blocks of
                    // 65536, the fourth has 3392.
                    const uint64_t n = std::min(c.block, end - first);
                    Fill(values.data() + first, n, c.fill, filled.data());
                    const size_t raw = Pack(filled.data(), n, c.pack, packed.data());
                    const size_t got =
                        cdict ? ZSTD_compress_usingCDict(context, out.data(), out.size(),
                                                         packed.data(), raw, cdict)
                              : ZSTD_compressCCtx(context, out.data(), out.size(), packed.data(),
                                                  raw, c.level);
                    // A block that fails to compress counts at its packed size.
                    bytes += ZSTD_isError(got) ? raw : got;
                }
            }
            ZSTD_freeCDict(cdict);
            ZSTD_freeCCtx(context);
            if (bytes < bestBytes) {
                bestBytes = bytes;
                bestBlocks = blocks;
            }
        }
        sampledBytes += bestBytes;
        allBlocks += bestBlocks;
    });
    TResult r;
    r.blocks = double(allBlocks);
    // The first 8 undoes the one-in-eight sampling, the second is 8 bytes of index a block. A
    // million sampled bytes in 1000 blocks without a dictionary give 8008000. The dictionary is
    // counted once.
    r.bytes = double(sampledBytes) * (whole ? 1 : 8) + r.blocks * 8 + double(dictionary.size());
    return r;
}

}  // namespace

// The moves to conversion on file, how many positions keep each, and the bytes of the distance
// files written again keeping those from each threshold on.
int Distances(const std::string& dir, int pieces, const std::vector<int>& thresholds) {
    std::vector<TSliceKey> keys;
    for (int p = 1; p <= pieces; p++)
        for (const TSliceKey& key : EgdbSlices(p)) keys.push_back(key);
    // One counter for every uint16_t value, so any distance read is a valid subscript. The
    // counters are atomic because all workers add to them.
    std::vector<std::atomic<uint64_t>> histogram(65536);
    std::vector<std::atomic<uint64_t>> bytes(thresholds.size());
    std::atomic<bool> ok{true};
    Parallel(keys.size(), [&](size_t k) {
        const TSliceKey& key = keys[k];
        const uint64_t size = TSliceIndex(key).Size();
        TBlockFile file;
        std::string why;
        if (!file.Open(DistancePath(dir, key), EGDB_DISTANCE_BLOCKS, key, size, why)) {
            std::fprintf(stderr, "%s: %s\n", DistancePath(dir, key).c_str(), why.c_str());
            ok = false;
            return;
        }
        std::vector<uint16_t> mtc(size);
        if (!file.ReadDistances(mtc.data())) {
            ok = false;
            return;
        }
        for (uint16_t d : mtc) histogram[d]++;
        // Low byte first whatever the machine's order: 300 becomes 44, 1.
        std::vector<uint8_t> le(2 * size);
        for (uint64_t i = 0; i < size; i++) {
            le[2 * i] = uint8_t(mtc[i]);
            le[2 * i + 1] = uint8_t(mtc[i] >> 8);
        }
        char name[64];
        // The slice's number keeps the workers' files apart. Each threshold overwrites the same
        // file, so its size is taken before the next is written.
        std::snprintf(name, sizeof name, "/tmp/egdb_coding_%zu.dist", k);
        for (size_t t = 0; t < thresholds.size(); t++) {
            if (!WriteBlockFile(name, EGDB_DISTANCE_BLOCKS, key, size, 2, le.data(), why, false,
                                thresholds[t])) {
                ok = false;
                return;
            }
            FILE* f = std::fopen(name, "rb");
            std::fseek(f, 0, SEEK_END);
            bytes[t] += uint64_t(std::ftell(f));
            std::fclose(f);
        }
        std::remove(name);
    });
    if (!ok) return 1;
    uint64_t total = 0, longest = 0;
    // Starts at 1 because 0 means no distance is on file.
    for (size_t d = 1; d < histogram.size(); d++)
        if (histogram[d]) {
            total += histogram[d];
            longest = d;
        }
    std::printf("%llu positions with a distance on file, the longest %llu plies\n",
                (unsigned long long)total, (unsigned long long)longest);
    for (size_t t = 0; t < thresholds.size(); t++) {
        uint64_t kept = 0;
        for (size_t d = size_t(thresholds[t]); d < histogram.size(); d++) kept += histogram[d];
        std::printf("from %3d plies: %12llu positions kept, %12llu bytes\n", thresholds[t],
                    (unsigned long long)kept, (unsigned long long)bytes[t].load());
    }
    return 0;
}

int main(int argc, char** argv) {
    // Tested first, and only with at least one threshold after the flag.
    if (argc > 4 && std::string(argv[3]) == "--distances") {
        std::vector<int> thresholds;
        for (int a = 4; a < argc; a++) thresholds.push_back(std::atoi(argv[a]));
        return Distances(argv[1], std::atoi(argv[2]), thresholds);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: egdb_coding DIR [PIECES] [--all]\n");
        return 2;
    }
    const int pieces = argc > 2 ? std::atoi(argv[2]) : 5;
    // Looked for only in third place, so --all needs PIECES before it.
    const bool whole = argc > 3 && std::string(argv[3]) == "--all";
    std::vector<TSliceData> all;
    if (!Load(argv[1], pieces, all)) return 1;
    double positions = 0, captures = 0;
    for (const TSliceData& d : all) {
        positions += double(d.values.size());
        for (uint8_t v : d.values) captures += (v & 4) ? 1 : 0;
    }
    std::printf("%d pieces: %.0f positions, %.1f%% with a capture\n", pieces, positions,
                100 * captures / positions);
    // A part of a name picks the codings to run: "64K z22" runs two of them, one with the runs
    // fill and one with the mode.
    const char* only = std::getenv("EGDB_CODING");
    std::vector<TCoding> codings = {
        {"mode 2bit 64K z19 order1", FILL_MODE, PACK_2BIT, 65536, 19, 0, 1},
        {"mode 2bit 64K z19 order2", FILL_MODE, PACK_2BIT, 65536, 19, 0, 2},
        {"mode 2bit 64K z19 order3", FILL_MODE, PACK_2BIT, 65536, 19, 0, 3},
        {"mode 2bit 64K z19 order4", FILL_MODE, PACK_2BIT, 65536, 19, 0, 4},
        {"mode 2bit 64K z19 order5", FILL_MODE, PACK_2BIT, 65536, 19, 0, 5},
        {"mode 2bit 64K z19 best order", FILL_MODE, PACK_2BIT, 65536, 19, 0, 6},
        {"mode 2bit 32K z19 best order", FILL_MODE, PACK_2BIT, 32768, 19, 0, 6},
        {"mode 2bit 128K z19 best order", FILL_MODE, PACK_2BIT, 131072, 19, 0, 6},
        {"today: previous 2bit 16K z19", FILL_PREVIOUS, PACK_2BIT, 16384, 19, 0},
        {"mode 2bit 16K z19", FILL_MODE, PACK_2BIT, 16384, 19, 0},
        {"runs 2bit 16K z19", FILL_RUNS, PACK_2BIT, 16384, 19, 0},
        {"runs byte 16K z19", FILL_RUNS, PACK_BYTE, 16384, 19, 0},
        {"runs base3 16K z19", FILL_RUNS, PACK_BASE3, 16384, 19, 0},
        {"runs 2bit 32K z19", FILL_RUNS, PACK_2BIT, 32768, 19, 0},
        {"runs 2bit 64K z19", FILL_RUNS, PACK_2BIT, 65536, 19, 0},
        {"runs 2bit 128K z19", FILL_RUNS, PACK_2BIT, 131072, 19, 0},
        {"runs base3 64K z19", FILL_RUNS, PACK_BASE3, 65536, 19, 0},
        {"runs byte 64K z19", FILL_RUNS, PACK_BYTE, 65536, 19, 0},
        {"runs 2bit 16K z19 dict64K", FILL_RUNS, PACK_2BIT, 16384, 19, 65536},
        {"runs 2bit 64K z19 dict64K", FILL_RUNS, PACK_2BIT, 65536, 19, 65536},
        {"runs base3 64K z19 dict64K", FILL_RUNS, PACK_BASE3, 65536, 19, 65536},
        {"runs 2bit 64K z22", FILL_RUNS, PACK_2BIT, 65536, 22, 0},
        {"mode 2bit 32K z19", FILL_MODE, PACK_2BIT, 32768, 19, 0},
        {"mode 2bit 64K z19", FILL_MODE, PACK_2BIT, 65536, 19, 0},
        {"mode 2bit 128K z19", FILL_MODE, PACK_2BIT, 131072, 19, 0},
        {"mode 2bit 64K z22", FILL_MODE, PACK_2BIT, 65536, 22, 0},
        {"mode 2bit 64K z19 dict64K", FILL_MODE, PACK_2BIT, 65536, 19, 65536},
    };
    for (const TCoding& c : codings) {
        if (only && c.name.find(only) == std::string::npos) continue;
        const TResult r = Measure(all, c, whole);
        std::printf("%-32s %12.0f bytes  %6.1f positions a byte  %8.0f blocks\n", c.name.c_str(),
                    r.bytes, positions / r.bytes, r.blocks);
        std::fflush(stdout);
    }
    return 0;
}
