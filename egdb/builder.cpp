#include "egdb/builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/movegen.h"
#include "core/threadstart.h"
#include "egdb/blockfile.h"
#include "egdb/cache.h"
#include "egdb/index.h"
#include "egdb/plan.h"
#include "egdb/slicefile.h"
#include "egdb/workers.h"

// Retrograde analysis by the distance to the end. Every position of a unit (a slice and the
// slice its moves lead into, the same placements with the other side to move) is looked at
// once forwards: a capture leads into slices with fewer pieces, a leading man's step or a
// crowning into slices finished before, so such positions are settled at once, and every
// other position counts its steps that stay in the unit. Then ply by ply, each position
// settled at distance k un-moves to its predecessors in the unit: a loss makes each of them
// won at k + 1, a win takes one from each one's count, and a count that reaches nothing
// makes a loss. A position whose best result lies in a finished slice waits in the list of
// its ply. What is left at the end is drawn. The result of each position depends only on the
// positions, never on the order in which the threads reach them.

namespace {

// A result while built: the two top bits say what it is, the rest is the distance. An open
// position keeps there one more than the longest distance of its won successors outside the
// unit (0 for none), which its loss will have to exceed.
const uint16_t OPEN = 0, WON = 1 << 14, LOST = 2 << 14, DRAWN = 3 << 14;
const uint16_t KIND = 3 << 14, DISTANCE = (1 << 14) - 1;

// The count of a position's steps inside the unit (the low six bits), with two flags: a
// successor outside the unit is drawn (so the position is never lost) or lost (so it is won,
// at the latest by that).
const uint8_t EXTERNAL_DRAW = 64, EXTERNAL_LOSS = 128;

// A finished slice in memory: one code a position, 0 a draw, 1..127 a win and 128..255 a loss,
// the low seven bits the distance, 127 there meaning it is kept aside (far).
const int FAR = 127;
// In a unit's counts: a position with a capture, whose result the files need not keep.
const uint8_t CAPTURE = 255;

inline TEgdbValue ValueOf(uint8_t code) {
    return code == 0 ? EGDB_DRAW : code < 128 ? EGDB_WIN : EGDB_LOSS;
}

struct TSlice {
    explicit TSlice(const TSliceKey& key) : index(key) {}
    TSliceIndex index;
    std::vector<uint8_t> codes;  // empty until built or read
    std::unordered_map<uint64_t, uint16_t> far;
};

using Clock = std::chrono::steady_clock;

// What a position's successors outside the unit say, gathered one by one.
struct TOutcome {
    int minLoss = DISTANCE, maxWin = -1;
    bool anyDraw = false;
    void Add(uint16_t r) {
        const int kind = r & KIND, d = r & DISTANCE;
        if (kind == LOST) minLoss = std::min(minLoss, d);
        if (kind == WON) maxWin = std::max(maxWin, d);
        if (kind == DRAWN) anyDraw = true;
    }
    bool AnyLoss() const { return minLoss < DISTANCE; }
    // The result once these are all the successors; without any, lost at once.
    uint16_t Result() const {
        if (AnyLoss()) return uint16_t(WON | (minLoss + 1));
        return anyDraw ? DRAWN : uint16_t(LOST | (maxWin + 1));
    }
};

// The positions one member of the crew settles for later plies, by ply.
struct TLater {
    std::vector<std::vector<uint32_t>> byPly;
    void Add(int ply, uint32_t g) {
        if (byPly.size() <= size_t(ply)) byPly.resize(size_t(ply) + 1);
        byPly[size_t(ply)].push_back(g);
    }
};

// One unit while it is built.
struct TUnit {
    TSlice* slice[2];  // slice[1] null when the slice leads into itself
    uint64_t size[2];
    uint64_t total;
    std::unique_ptr<std::atomic<uint16_t>[]> result;
    std::unique_ptr<std::atomic<uint8_t>[]> count;
    std::vector<std::vector<uint32_t>> frontier;  // by ply: positions settled at it
    std::vector<std::vector<uint32_t>> waiting;   // by ply: won by then unless sooner

    int Part(uint64_t g) const { return g < size[0] ? 0 : 1; }
    uint64_t Local(uint64_t g) const { return g < size[0] ? g : g - size[0]; }
    // The part a position's steps lead into.
    int Into(int part) const { return slice[1] ? 1 - part : 0; }
    uint32_t Global(int part, uint64_t i) const { return uint32_t(part ? size[0] + i : i); }
};

class TBuilder {
  public:
    TBuilder(const TEgdbBuildOptions& buildOptions, TEgdbBuildReport& buildReport)
        : options(buildOptions), report(buildReport), byCode(EGDB_KEY_COUNT, nullptr) {}

    bool Run(std::string& why);
    bool RunSlice(const TSliceKey& key, std::string& why);

  private:
    bool BuildUnit(TSlice* a, TSlice* b, int member, std::string& why);
    bool BuildPieces(const std::vector<TSliceKey>& keys, std::string& why);
    bool LoadFinished(TSlice* slice);
    bool Save(TSlice* slice, const std::vector<bool>& captured, std::string& why);
    void Solve(TUnit& unit, int member);
    void Look(TUnit& unit, uint64_t g, TMoveList& list, TLater& later);
    void Unmove(TUnit& unit, uint32_t g, int ply, TLater& later);
    // Result of a finished position (its mover to move), as a built result.
    uint16_t Finished(const TEgdbBits& bits) const;
    void ShowProgress(bool last);

    const TEgdbBuildOptions& options;
    TEgdbBuildReport& report;
    std::vector<std::unique_ptr<TSlice>> slices;
    std::vector<TSlice*> byCode;

    // Progress: positions of settled slices.
    uint64_t total = 0;
    std::atomic<uint64_t> done{0};
    uint64_t skipped = 0;
    std::mutex progressMutex;
    std::string current;
    Clock::time_point start;
    TWorkers workers;
};

uint16_t TBuilder::Finished(const TEgdbBits& bits) const {
    if ((bits.moverMen | bits.moverKings) == 0) return LOST;  // lost already: distance 0
    const TSlice* slice = byCode[size_t(EgdbKeyOf(bits).Code())];
    const uint64_t i = slice->index.Index(bits);
    const uint8_t code = slice->codes[i];
    if (code == 0) return DRAWN;
    int d = code & 127;
    if (d == FAR) d = slice->far.at(i);
    return uint16_t((code < 128 ? WON : LOST) | d);
}

// The first look at a position: settled at once when all its successors lie outside the unit,
// else its count of steps inside it and what the others say.
EGDB_COUNTS_BITS void TBuilder::Look(TUnit& unit, uint64_t g, TMoveList& list, TLater& later) {
    const int part = unit.Part(g);
    TEgdbPosition position;
    unit.slice[part]->index.Position(unit.Local(g), position);
    const TEgdbBits bits = EgdbBitsOf(position);
    const uint32_t other = bits.otherMen | bits.otherKings;
    const uint32_t occupied = other | bits.moverMen | bits.moverKings;

    int inside = 0;
    TOutcome outside;
    const bool capture = EgdbHasCapture(bits);
    if (capture) {
        // Captures lead into finished slices only.
        EgdbForEachCapture(bits, list, [&](const TEgdbBits& next) { outside.Add(Finished(next)); });
    } else {
        for (uint32_t k = bits.moverKings; k; k &= k - 1) {
            const int s = __builtin_ctz(k);
            for (int d = 0; d < 4; d++) {
                const int t = EgdbSteps.to[s][d];
                inside += t >= 0 && !((occupied >> t) & 1);
            }
        }
        const int leadingRow = bits.moverMen ? __builtin_ctz(bits.moverMen) / 4 : -1;
        for (uint32_t m = bits.moverMen; m; m &= m - 1) {
            const int s = __builtin_ctz(m);
            for (int d = 0; d < 2; d++) {
                const int t = EgdbSteps.to[s][d];
                if (t < 0 || ((occupied >> t) & 1)) continue;
                if (s / 4 != leadingRow && t >= 4) {
                    inside++;
                    continue;
                }
                // The leading man's step or a crowning: into a slice finished before.
                TEgdbBits next = bits;
                next.moverMen ^= 1u << s;
                (t < 4 ? next.moverKings : next.moverMen) |= 1u << t;
                outside.Add(Finished(EgdbSwapped(next)));
            }
        }
    }

    std::atomic<uint16_t>& result = unit.result[g];
    if (inside == 0) {
        // Every successor is settled.
        const uint16_t r = outside.Result();
        result.store(r, std::memory_order_relaxed);
        unit.count[g].store(capture ? CAPTURE : 0, std::memory_order_relaxed);
        if (r != DRAWN) later.Add(r & DISTANCE, uint32_t(g));
        return;
    }
    uint8_t c = uint8_t(inside);
    if (outside.anyDraw) c |= EXTERNAL_DRAW;
    if (outside.AnyLoss()) c |= EXTERNAL_LOSS;
    unit.count[g].store(c, std::memory_order_relaxed);
    result.store(uint16_t(outside.maxWin + 1), std::memory_order_relaxed);
    if (outside.AnyLoss()) later.Add(outside.minLoss + 1, uint32_t(g) | 0x80000000u);
}

// The predecessors in the unit of a position settled at `ply`.
EGDB_COUNTS_BITS void TBuilder::Unmove(TUnit& unit, uint32_t g, int ply, TLater& later) {
    const int part = unit.Part(g);
    TEgdbPosition position;
    unit.slice[part]->index.Position(unit.Local(g), position);
    const TEgdbBits bits = EgdbBitsOf(position);
    const bool lost = (unit.result[g].load(std::memory_order_relaxed) & KIND) == LOST;
    const int into = unit.Into(part);
    const TSlice* target = unit.slice[into];
    const TSliceKey& key = target->index.Key();
    const uint32_t occupied = bits.moverMen | bits.moverKings | bits.otherMen | bits.otherKings;

    auto reach = [&](const TEgdbBits& before) {
        const TEgdbBits q = EgdbSwapped(before);
        if (!(EgdbKeyOf(q) == key)) return;  // a step that changed the leading rank
        const uint32_t gq = unit.Global(into, target->index.Index(q));
        std::atomic<uint16_t>& result = unit.result[gq];
        uint16_t r = result.load(std::memory_order_relaxed);
        if (lost) {
            while ((r & KIND) == OPEN)
                if (result.compare_exchange_weak(r, uint16_t(WON | (ply + 1)),
                                                 std::memory_order_relaxed)) {
                    later.Add(ply + 1, gq);
                    return;
                }
            return;
        }
        if ((r & KIND) != OPEN) return;
        std::atomic<uint8_t>& count = unit.count[gq];
        if (count.load(std::memory_order_relaxed) & (EXTERNAL_DRAW | EXTERNAL_LOSS)) return;
        if (count.fetch_sub(1, std::memory_order_relaxed) != 1) return;
        // Every step is to a win: lost, the longest road counted.
        const int d = std::max(ply + 1, int(r & DISTANCE));
        result.store(uint16_t(LOST | d), std::memory_order_relaxed);
        later.Add(d, gq);
    };

    // The other side (towards square 31) made the last move: its kings came from any
    // neighbour, its men from the neighbours towards square 0.
    auto back = [&](uint32_t TEgdbBits::*kind, int directions) {
        for (uint32_t p = bits.*kind; p; p &= p - 1) {
            const int s = __builtin_ctz(p);
            for (int d = 0; d < directions; d++) {
                const int t = EgdbSteps.to[s][d];
                if (t < 0 || (occupied >> t) & 1) continue;
                TEgdbBits before = bits;
                before.*kind ^= (1u << s) | (1u << t);
                reach(before);
            }
        }
    };
    back(&TEgdbBits::otherKings, 4);
    back(&TEgdbBits::otherMen, 2);
}

void TBuilder::Solve(TUnit& unit, int member) {
    std::vector<TLater> later(size_t(workers.Count()));
    auto gather = [&] {
        for (TLater& l : later) {
            for (size_t ply = 0; ply < l.byPly.size(); ply++) {
                for (uint32_t g : l.byPly[ply]) {
                    const bool waits = g & 0x80000000u;
                    auto& lists = waits ? unit.waiting : unit.frontier;
                    if (lists.size() <= ply) lists.resize(ply + 1);
                    lists[ply].push_back(g & 0x7fffffffu);
                }
                l.byPly[ply].clear();
            }
        }
    };

    workers.ForEach(member, size_t(unit.total), 4096, [&](int m, size_t begin, size_t end) {
        TMoveList list;
        for (size_t g = begin; g < end; g++) Look(unit, g, list, later[size_t(m)]);
    });
    gather();

    for (size_t ply = 0; ply < std::max(unit.frontier.size(), unit.waiting.size()); ply++) {
        if (unit.frontier.size() <= ply) unit.frontier.resize(ply + 1);
        if (ply < unit.waiting.size()) {
            for (uint32_t g : unit.waiting[ply]) {
                uint16_t r = unit.result[g].load(std::memory_order_relaxed);
                if ((r & KIND) != OPEN) continue;
                unit.result[g].store(uint16_t(WON | ply), std::memory_order_relaxed);
                unit.frontier[ply].push_back(g);
            }
            std::vector<uint32_t>().swap(unit.waiting[ply]);
        }
        const std::vector<uint32_t>& now = unit.frontier[ply];
        workers.ForEach(member, now.size(), 1024, [&](int m, size_t begin, size_t end) {
            for (size_t i = begin; i < end; i++) Unmove(unit, now[i], int(ply), later[size_t(m)]);
        });
        std::vector<uint32_t>().swap(unit.frontier[ply]);
        gather();
    }
}

// A slice on file, both parts whole; the results of positions with a capture, which the files
// need not keep, are worked out again from the slices the captures lead to.
EGDB_COUNTS_BITS bool TBuilder::LoadFinished(TSlice* slice) {
    const TSliceKey& key = slice->index.Key();
    const uint64_t size = slice->index.Size();
    TBlockFile wld, distances;
    std::string why;
    if (!wld.Open(SlicePath(options.dir, key), EGDB_WLD_BLOCKS, key, size, why) ||
        !distances.Open(DistancePath(options.dir, key), EGDB_DISTANCE_BLOCKS, key, size, why))
        return false;
    slice->codes.assign(size_t(size), 0);
    slice->far.clear();
    std::vector<uint8_t> values(TBlockCache::BLOCK_BYTES), far(TBlockCache::BLOCK_BYTES);
    const uint64_t perFar = uint64_t(distances.PositionsPerBlock());
    const uint64_t per = uint64_t(wld.PositionsPerBlock());
    for (uint64_t i = 0; i < size; i++) {
        if (i % per == 0 && !wld.Read(uint32_t(i / per), values.data())) return false;
        if (i % perFar == 0 && !distances.Read(uint32_t(i / perFar), far.data())) return false;
        const int v = EgdbWldAt(values.data(), i % per);
        if (v == EGDB_DRAW) continue;
        if (v != EGDB_WIN && v != EGDB_LOSS) return false;
        const uint64_t at = i % perFar;
        const int d = distances.Width() == 1 ? far[at] : far[2 * at] | far[2 * at + 1] << 8;
        if (d >= FAR) slice->far[i] = uint16_t(d);
        slice->codes[i] = uint8_t((v == EGDB_LOSS ? 128 : 0) | std::min(d, FAR));
    }
    TMoveList list;
    for (uint64_t i = 0; i < size; i++) {
        TEgdbPosition position;
        slice->index.Position(i, position);
        const TEgdbBits bits = EgdbBitsOf(position);
        if (!EgdbHasCapture(bits)) continue;
        TOutcome outcome;
        EgdbForEachCapture(bits, list, [&](const TEgdbBits& next) { outcome.Add(Finished(next)); });
        const uint16_t r = outcome.Result();
        const int d = r & DISTANCE;
        slice->far.erase(i);
        slice->codes[i] = 0;
        if ((r & KIND) == DRAWN) continue;
        if (d >= FAR) slice->far[i] = uint16_t(d);
        slice->codes[i] = uint8_t(((r & KIND) == LOST ? 128 : 0) | std::min(d, FAR));
    }
    return true;
}

// Both files of a slice; a position with a capture repeats the value before it, which the
// blocks pack best, and so does a draw's distance.
bool TBuilder::Save(TSlice* slice, const std::vector<bool>& captured, std::string& why) {
    const TSliceKey& key = slice->index.Key();
    const uint64_t size = slice->index.Size();
    std::vector<uint8_t> values(size_t(size), 0);
    int longest = 0;
    for (const auto& [i, d] : slice->far) longest = std::max(longest, int(d));
    const int width = longest > 255 ? 2 : 1;
    std::vector<uint8_t> far(size_t(size) * size_t(width), 0);
    uint8_t last = EGDB_DRAW;
    int lastDistance = 0;
    for (uint64_t i = 0; i < size; i++) {
        const uint8_t code = slice->codes[i];
        if (!captured[i]) last = uint8_t(ValueOf(code));
        values[i] = last;
        if (!captured[i] && code != 0) {
            lastDistance = code & 127;
            if (lastDistance == FAR) lastDistance = slice->far.at(i);
        }
        far[i * uint64_t(width)] = uint8_t(lastDistance);
        if (width == 2) far[i * 2 + 1] = uint8_t(lastDistance >> 8);
    }
    if (!WriteBlockFile(SlicePath(options.dir, key), EGDB_WLD_BLOCKS, key, size, 1, values.data(),
                        why, false) ||
        !WriteBlockFile(DistancePath(options.dir, key), EGDB_DISTANCE_BLOCKS, key, size, width,
                        far.data(), why, false))
        return false;
    // A slice of the older format beside it has served its time.
    ::unlink(OldSlicePath(options.dir, key).c_str());
    return true;
}

// The slices of one unit depend only on each other and on slices settled before them.
bool TBuilder::BuildUnit(TSlice* a, TSlice* b, int member, std::string& why) {
    const uint64_t size = a->index.Size() + (b ? b->index.Size() : 0);
    if (LoadFinished(a) && (b == nullptr || LoadFinished(b))) {
        std::lock_guard<std::mutex> lock(progressMutex);
        report.slicesKept += b ? 2 : 1;
        skipped += size;
        done += size;
        return true;
    }
    {
        char name[32];
        a->index.Key().FileName(name, sizeof name);
        std::lock_guard<std::mutex> lock(progressMutex);
        current = name;
    }
    if (size >= 0x80000000u) {
        why = "a unit of " + std::to_string(size) + " positions is too large";
        return false;
    }
    TUnit unit;
    unit.slice[0] = a;
    unit.slice[1] = b;
    unit.size[0] = a->index.Size();
    unit.size[1] = b ? b->index.Size() : 0;
    unit.total = size;
    unit.result.reset(new std::atomic<uint16_t>[size]);
    unit.count.reset(new std::atomic<uint8_t>[size]);
    Solve(unit, member);
    // Into the codes of the files; what is still open is a draw, whose code is 0.
    std::vector<bool> captured[2];
    for (int part = 0; part < (b ? 2 : 1); part++) {
        TSlice* s = unit.slice[part];
        s->codes.assign(size_t(unit.size[part]), 0);
        s->far.clear();
        captured[part].assign(size_t(unit.size[part]), false);
        for (uint64_t i = 0; i < unit.size[part]; i++) {
            const uint64_t g = unit.Global(part, i);
            captured[part][i] = unit.count[g].load(std::memory_order_relaxed) == CAPTURE;
            const uint16_t r = unit.result[g].load(std::memory_order_relaxed);
            const int kind = r & KIND, d = r & DISTANCE;
            if (kind != WON && kind != LOST) continue;
            if (d >= FAR) s->far[i] = uint16_t(d);
            s->codes[i] = uint8_t((kind == LOST ? 128 : 0) | std::min(d, FAR));
        }
    }
    unit.result.reset();
    unit.count.reset();
    if (options.built)
        for (int part = 0; part < (b ? 2 : 1); part++) {
            const TSlice* s = unit.slice[part];
            std::vector<uint8_t> values(s->codes.size());
            std::vector<uint16_t> distances(s->codes.size(), 0);
            for (size_t i = 0; i < values.size(); i++) {
                values[i] = uint8_t(ValueOf(s->codes[i]));
                distances[i] = uint16_t(s->codes[i] & 127);
                if (distances[i] == FAR) distances[i] = s->far.at(i);
            }
            std::lock_guard<std::mutex> lock(progressMutex);
            options.built(s->index.Key(), values, distances);
        }
    for (int part = 0; part < (b ? 2 : 1); part++)
        if (!Save(unit.slice[part], captured[part], why)) return false;
    std::lock_guard<std::mutex> lock(progressMutex);
    report.slicesBuilt += b ? 2 : 1;
    report.positions += size;
    done += size;
    return true;
}

void TBuilder::ShowProgress(bool last) {
    if (options.progress == nullptr) return;
    const uint64_t d = done.load();
    const double fraction = total ? double(d) / double(total) : 1.0;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::string slice;
    uint64_t kept;
    {
        std::lock_guard<std::mutex> lock(progressMutex);
        slice = current;
        kept = skipped;
    }
    const double rate = d > kept ? double(d - kept) / elapsed : 0;
    const double left = rate > 0 ? double(total - d) / rate : 0;
    const int width = 30, filled = int(fraction * width);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(width - filled), '.');
    std::fprintf(options.progress, "\r[%s] %3d%%  %-16s  %d:%02d left ", bar.c_str(),
                 int(fraction * 100), slice.c_str(), int(left) / 60, int(left) % 60);
    if (last) std::fputc('\n', options.progress);
    std::fflush(options.progress);
}

// The units of one number of pieces, each started as soon as the units its steps lead into
// are finished (a leading man's step and a crowning; captures lead to fewer pieces, all
// finished before), largest first, a thread each, the threads with nothing to start sharing
// the passes of those running.
bool TBuilder::BuildPieces(const std::vector<TSliceKey>& keys, std::string& why) {
    struct TJob {
        TSlice* a;
        TSlice* b;
        uint64_t size;
        int waitsFor = 0;
        std::vector<size_t> then;  // jobs waiting for this one
    };
    std::vector<TJob> jobs;
    std::vector<int> jobOf(EGDB_KEY_COUNT, -1);
    for (const TSliceKey& key : keys) {
        if (jobOf[size_t(key.Code())] >= 0) continue;
        const TSliceKey swapped = key.Swapped();
        TSlice* a = byCode[size_t(key.Code())];
        TSlice* b = swapped == key ? nullptr : byCode[size_t(swapped.Code())];
        jobOf[size_t(key.Code())] = jobOf[size_t(swapped.Code())] = int(jobs.size());
        jobs.push_back({a, b, a->index.Size() + (b ? b->index.Size() : 0), 0, {}});
    }
    for (size_t j = 0; j < jobs.size(); j++) {
        std::vector<size_t> needs;
        for (TSlice* s : {jobs[j].a, jobs[j].b}) {
            if (s == nullptr) continue;
            const TSliceKey& k = s->index.Key();
            if (k.moverMen == 0) continue;
            std::vector<TSliceKey> next;
            if (k.moverRank < 6) {
                next.push_back({k.otherMen, k.otherKings, k.moverMen, k.moverKings, k.otherRank,
                                k.moverRank + 1});
            } else {
                for (int r = 0; r <= 6; r++)
                    next.push_back({k.otherMen, k.otherKings, k.moverMen - 1, k.moverKings + 1,
                                    k.otherRank, k.moverMen > 1 ? r : EGDB_NO_MEN});
            }
            for (const TSliceKey& n : next) {
                const int other = jobOf[size_t(n.Code())];
                if (other >= 0 && size_t(other) != j &&
                    std::find(needs.begin(), needs.end(), size_t(other)) == needs.end())
                    needs.push_back(size_t(other));
            }
        }
        for (size_t n : needs) jobs[n].then.push_back(j);
        jobs[j].waitsFor = int(needs.size());
    }

    std::mutex mutex;
    std::vector<size_t> ready;  // kept smallest first, so the largest is taken from the back
    auto offer = [&](size_t j) {
        auto at = std::lower_bound(ready.begin(), ready.end(), j, [&](size_t x, size_t y) {
            return jobs[x].size != jobs[y].size ? jobs[x].size < jobs[y].size : x > y;
        });
        ready.insert(at, j);
    };
    for (size_t j = 0; j < jobs.size(); j++)
        if (jobs[j].waitsFor == 0) offer(j);
    size_t finished = 0;
    bool failed = false;
    // A member with no unit to start helps with the passes of the units being built.
    workers.Run(options.threads, [&](int member) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (failed || finished == jobs.size()) return;
            if (ready.empty()) {
                lock.unlock();
                workers.Help(member);
                lock.lock();
                continue;
            }
            const size_t j = ready.back();
            ready.pop_back();
            lock.unlock();
            std::string mine;
            const bool ok = BuildUnit(jobs[j].a, jobs[j].b, member, mine);
            lock.lock();
            finished++;
            if (!ok && !failed) {
                failed = true;
                why = mine;
            }
            for (size_t n : jobs[j].then)
                if (--jobs[n].waitsFor == 0) offer(n);
            workers.WakeUp();
        }
    });
    return !failed;
}

bool TBuilder::Run(std::string& why) {
    start = Clock::now();
    ::mkdir(options.dir.c_str(), 0755);
    struct stat info;
    if (::stat(options.dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        why = "cannot make the folder " + options.dir;
        return false;
    }
    if (!workers.Start(options.threads, why)) return false;
    // Every slice up to the requested size, so that each unit finds its successors.
    for (int pieces = 1; pieces <= options.pieces; pieces++)
        for (const TSliceKey& key : EgdbSlices(pieces)) {
            slices.push_back(std::make_unique<TSlice>(key));
            byCode[size_t(key.Code())] = slices.back().get();
            if (options.maxMen < 0 || key.moverMen + key.otherMen <= options.maxMen)
                total += slices.back()->index.Size();
        }
    std::atomic<bool> finished{false};
    std::mutex waitMutex;
    std::condition_variable wake;
    std::thread painter;  // no bar when it cannot be made
    if (options.progress)
        StartThread(painter, [&] {
            std::unique_lock<std::mutex> lock(waitMutex);
            while (!wake.wait_for(lock, std::chrono::milliseconds(250),
                                  [&] { return finished.load(); }))
                ShowProgress(false);
        });

    bool ok = true;
    for (int pieces = 1; ok && pieces <= options.pieces; pieces++) {
        std::vector<TSliceKey> keys = EgdbSlices(pieces);
        if (options.maxMen >= 0)
            std::erase_if(
                keys, [&](const TSliceKey& k) { return k.moverMen + k.otherMen > options.maxMen; });
        ok = BuildPieces(keys, why);
    }
    // Slices are written without waiting for the disk, each checked by its check word; the
    // build ends once all are on it.
    if (ok) {
        const int dir = ::open(options.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::syncfs(dir);
            ::close(dir);
        }
    }
    {
        std::lock_guard<std::mutex> lock(waitMutex);
        finished = true;
    }
    wake.notify_all();
    if (painter.joinable()) painter.join();
    if (ok) ShowProgress(true);
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
}

bool TBuilder::RunSlice(const TSliceKey& key, std::string& why) {
    start = Clock::now();
    const std::string name = EgdbSliceName(key);
    ::mkdir(options.dir.c_str(), 0755);
    struct stat folder;
    if (::stat(options.dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        why = "cannot make the folder " + options.dir;
        return false;
    }
    // Only what this unit needs is read back, fewest pieces first.
    const std::vector<TSliceKey> needed = EgdbNeededToBuild(key);
    std::string missing;
    for (const TSliceKey& n : needed) {
        struct stat info;
        if (::stat(SlicePath(options.dir, n).c_str(), &info) != 0 ||
            ::stat(DistancePath(options.dir, n).c_str(), &info) != 0)
            missing += (missing.empty() ? "" : ", ") + EgdbSliceName(n);
    }
    if (!missing.empty()) {
        why = "slice " + name + " needs slices not built yet: " + missing;
        return false;
    }
    if (!workers.Start(options.threads, why)) return false;
    for (int pieces = 1; pieces <= key.Pieces(); pieces++)
        for (const TSliceKey& k : EgdbSlices(pieces)) {
            slices.push_back(std::make_unique<TSlice>(k));
            byCode[size_t(k.Code())] = slices.back().get();
        }
    for (const TSliceKey& n : needed)
        if (!LoadFinished(byCode[size_t(n.Code())])) {
            why = "slice " + name + " needs slice " + EgdbSliceName(n) +
                  ", which does not read back whole: build it again";
            return false;
        }
    TSlice* a = byCode[size_t(key.Code())];
    TSlice* b = key.Swapped() == key ? nullptr : byCode[size_t(key.Swapped().Code())];
    total = a->index.Size() + (b ? b->index.Size() : 0);
    bool ok = false;
    std::atomic<bool> finished{false};
    // Member 0 builds; the others share its passes.
    workers.Run(options.threads, [&](int member) {
        if (member == 0) {
            ok = BuildUnit(a, b, 0, why);
            finished = true;
            workers.WakeUp();
        } else {
            while (!finished.load()) workers.Help(member);
        }
    });
    if (ok) {
        const int dir = ::open(options.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::syncfs(dir);
            ::close(dir);
        }
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
}

}  // namespace

bool EgdbBuild(const TEgdbBuildOptions& options, TEgdbBuildReport& report, std::string& why) {
    if (options.pieces < 1 || options.pieces > EGDB_MAX_PIECES) {
        why = "pieces must be from 1 to " + std::to_string(EGDB_MAX_PIECES);
        return false;
    }
    TBuilder builder(options, report);
    return builder.Run(why);
}

bool EgdbBuildSlice(const TEgdbBuildOptions& options, const TSliceKey& key,
                    TEgdbBuildReport& report, std::string& why) {
    TBuilder builder(options, report);
    return builder.RunSlice(key, why);
}
