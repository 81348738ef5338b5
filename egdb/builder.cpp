#include "egdb/builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "core/movegen.h"
#include "core/threadstart.h"
#include "egdb/blockfile.h"
#include "egdb/index.h"
#include "egdb/plan.h"
#include "egdb/slicefile.h"
#include "egdb/workers.h"

// Retrograde analysis by moves to conversion. Every position of a unit (a slice and the slice
// its moves lead into, the same placements with the other side to move) is looked at once
// forwards: a capture leads into slices with fewer pieces, a leading man's step or a crowning
// into slices finished before, and such a move converts: only the value of what it leads to
// counts, never how far that is from its own end. Positions all of whose moves convert are
// settled at once, every other position counts its steps that stay in the unit. Then ply by
// ply, each position settled at k un-moves to its predecessors in the unit: a loss makes each
// of them won at k + 1, a win takes one from each one's count, and a count that reaches
// nothing makes a loss at k + 1. What is left at the end is drawn. The result of each position
// depends only on the positions, never on the order in which the threads reach them.
//
// Finished slices are needed only for their values: they are kept packed, four positions a
// byte, while units still to be built lead into them, and within the memory the build may use
// those not needed at the moment give way, to be read again from their files when asked for.

namespace {

// A result while built: the two top bits say what it is, the rest is the moves to conversion.
const uint16_t OPEN = 0, WON = 1 << 14, LOST = 2 << 14, DRAWN = 3 << 14;
const uint16_t KIND = 3 << 14, DISTANCE = (1 << 14) - 1;

// The count of a position's steps inside the unit (the low six bits), with a flag: a successor
// outside the unit is drawn, so the position is never lost.
const uint8_t EXTERNAL_DRAW = 64;
// In a unit's counts: a position with a capture, whose result the files need not keep.
const uint8_t CAPTURE = 255;

using Clock = std::chrono::steady_clock;

// A slice with its values, once finished, packed as in a win/loss/draw block.
struct TSlice {
    explicit TSlice(const TSliceKey& key) : index(key) {}
    TSliceIndex index;
    std::vector<uint8_t> packed;  // while READY: every position's value, captures resolved
    enum { ABSENT, BUSY, READY } state = ABSENT;
    int pins = 0;       // units and loads reading it now
    int users = 0;      // slices still to be built whose moves lead into it
    uint64_t used = 0;  // when last asked for, to give way the longest unused first

    uint64_t Bytes() const { return (index.Size() + 3) / 4; }
    TEgdbValue At(uint64_t i) const { return TEgdbValue((packed[i >> 2] >> (2 * (i & 3))) & 3); }
};

void SetValue(uint8_t* packed, uint64_t i, int value) {
    uint8_t& byte = packed[i >> 2];
    const int shift = int(2 * (i & 3));
    byte = uint8_t((byte & ~(3 << shift)) | value << shift);
}

// What a position's converting moves lead to, gathered one by one.
struct TOutcome {
    bool loss = false, draw = false, win = false;
    void Add(TEgdbValue v) {
        loss |= v == EGDB_LOSS;
        draw |= v == EGDB_DRAW;
        win |= v == EGDB_WIN;
    }
    // The result once these are all the moves; without any, lost at once.
    uint16_t Result() const {
        return loss ? uint16_t(WON | 1) : draw ? DRAWN : win ? uint16_t(LOST | 1) : LOST;
    }
    TEgdbValue Value() const { return loss ? EGDB_WIN : draw ? EGDB_DRAW : EGDB_LOSS; }
};

// Positions of a unit settled at one ply, a bit each.
struct TPlySet {
    std::unique_ptr<uint64_t[]> words;
    void Add(uint64_t g) {
        std::atomic_ref<uint64_t>(words[g >> 6])
            .fetch_or(uint64_t(1) << (g & 63), std::memory_order_relaxed);
    }
};

// One unit while it is built. Its arrays are plain, reached through atomic_ref where threads
// share them, so that once solved they are reused for what goes to the files.
struct TUnit : TEgdbUnitIndex {
    TSlice* slice[2];  // slice[1] null when the slice leads into itself
    uint64_t total;
    uint64_t words;  // of each ply set
    std::unique_ptr<uint16_t[]> result;
    std::unique_ptr<uint8_t[]> count;
    TPlySet now, next;

    // The part a position's steps lead into.
    int Into(int part) const { return slice[1] ? 1 - part : 0; }
    uint16_t Result(uint64_t g) const {
        return std::atomic_ref<uint16_t>(result[g]).load(std::memory_order_relaxed);
    }

    // Bytes while it is built: result, count, the two ply sets and the packed values.
    static uint64_t Working(const TSlice* a, const TSlice* b) {
        const uint64_t positions = a->index.Size() + (b ? b->index.Size() : 0);
        return positions * 3 + 2 * 8 * ((positions + 63) / 64) + a->Bytes() + (b ? b->Bytes() : 0);
    }
};

std::string Gigabytes(uint64_t bytes) {
    char text[32];
    if (bytes < 1000000000)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f GB", double(bytes) / 1e9);
    return text;
}

class TBuilder {
  public:
    TBuilder(const TEgdbBuildOptions& buildOptions, TEgdbBuildReport& buildReport)
        : options(buildOptions), report(buildReport), byCode(EGDB_KEY_COUNT, nullptr) {}

    bool Run(std::string& why);
    bool RunSlice(const TSliceKey& key, std::string& why);

  private:
    struct TJob {
        TSlice* a;
        TSlice* b;
        uint64_t size;
        std::vector<TSlice*> needs;
        uint64_t memory;  // working memory and the needs, packed
        int waitsFor = 0;
        std::vector<size_t> then;  // jobs waiting for this one
    };

    void MakeSlices(int pieces);
    std::vector<TJob> Jobs(const std::vector<TSliceKey>& keys) const;
    void SetBound();
    bool CheckFloor(const std::vector<TJob>& jobs, std::string& why) const;
    bool BuildUnit(const TJob& job, int member, std::string& why);
    bool BuildPieces(const std::vector<TSliceKey>& keys, std::string& why);
    bool OnFile(const TSlice* slice) const;
    bool Load(TSlice* slice, int member, std::string& why);
    bool Acquire(TSlice* slice, int member, std::string& why);
    void Release(TSlice* slice);
    void Drop(TSlice* slice);  // under storeMutex
    void MakeRoom(uint64_t bytes);
    void Finish(TSlice* slice);
    bool Save(TUnit& unit, int part, std::string& why);
    void Solve(TUnit& unit, int member);
    int Look(TUnit& unit, uint64_t g, TMoveList& list);
    uint64_t Unmove(TUnit& unit, uint64_t g, int ply);
    // Value of a finished position (its mover to move).
    TEgdbValue Finished(const TEgdbBits& bits) const;
    void ShowProgress(bool last);

    const TEgdbBuildOptions& options;
    TEgdbBuildReport& report;
    std::vector<std::unique_ptr<TSlice>> slices;
    std::vector<TSlice*> byCode;

    // The finished slices in memory and the units being built, within the bound.
    std::mutex storeMutex;
    std::condition_variable storeChanged;
    uint64_t bound = 0;
    uint64_t inUse = 0;
    uint64_t stamp = 0;

    // Progress: positions of settled slices.
    uint64_t total = 0;
    std::atomic<uint64_t> done{0};
    uint64_t skipped = 0;
    std::mutex progressMutex;
    std::string current;
    Clock::time_point start;
    TWorkers workers;
};

TEgdbValue TBuilder::Finished(const TEgdbBits& bits) const {
    if ((bits.moverMen | bits.moverKings) == 0) return EGDB_LOSS;
    const TSlice* slice = byCode[size_t(EgdbKeyOf(bits).Code())];
    return slice->At(slice->index.Index(bits));
}

// The first look at a position: settled at once when a converting move wins or when all its
// moves convert, else its count of steps inside the unit. Returns 1 when it is settled at ply
// 0, 2 at ply 1, else 0.
EGDB_COUNTS_BITS int TBuilder::Look(TUnit& unit, uint64_t g, TMoveList& list) {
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

    if (inside == 0 || outside.loss) {
        // Nothing inside the unit can do better than a converting win, at one ply.
        const uint16_t r = outside.Result();
        unit.result[g] = r;
        unit.count[g] = capture ? CAPTURE : 0;
        if (r == DRAWN) return 0;
        ((r & DISTANCE) == 0 ? unit.now : unit.next).Add(g);
        return (r & DISTANCE) == 0 ? 1 : 2;
    }
    unit.count[g] = uint8_t(inside | (outside.draw ? EXTERNAL_DRAW : 0));
    unit.result[g] = OPEN;
    return 0;
}

// The predecessors in the unit of a position settled at `ply`; returns how many it settles.
EGDB_COUNTS_BITS uint64_t TBuilder::Unmove(TUnit& unit, uint64_t g, int ply) {
    const int part = unit.Part(g);
    TEgdbPosition position;
    unit.slice[part]->index.Position(unit.Local(g), position);
    const TEgdbBits bits = EgdbBitsOf(position);
    const bool lost = (unit.Result(g) & KIND) == LOST;
    const int into = unit.Into(part);
    const TSlice* target = unit.slice[into];
    const TSliceKey& key = target->index.Key();
    const uint32_t occupied = bits.moverMen | bits.moverKings | bits.otherMen | bits.otherKings;
    uint64_t settled = 0;

    auto reach = [&](const TEgdbBits& before) {
        const TEgdbBits q = EgdbSwapped(before);
        if (!(EgdbKeyOf(q) == key)) return;  // a step that changed the leading rank
        const uint64_t gq = unit.Global(into, target->index.Index(q));
        std::atomic_ref<uint16_t> result(unit.result[gq]);
        uint16_t r = result.load(std::memory_order_relaxed);
        if (lost) {
            while ((r & KIND) == OPEN)
                if (result.compare_exchange_weak(r, uint16_t(WON | (ply + 1)),
                                                 std::memory_order_relaxed)) {
                    unit.next.Add(gq);
                    settled++;
                    return;
                }
            return;
        }
        if ((r & KIND) != OPEN) return;
        std::atomic_ref<uint8_t> count(unit.count[gq]);
        if (count.load(std::memory_order_relaxed) & EXTERNAL_DRAW) return;
        if (count.fetch_sub(1, std::memory_order_relaxed) != 1) return;
        // Every move is to a win: lost, the longest road counted (a converting one counts
        // one ply, and this one is the longest of those inside).
        result.store(uint16_t(LOST | (ply + 1)), std::memory_order_relaxed);
        unit.next.Add(gq);
        settled++;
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
    return settled;
}

void TBuilder::Solve(TUnit& unit, int member) {
    std::atomic<uint64_t> inNow{0}, inNext{0};
    workers.ForEach(member, size_t(unit.total), 4096, [&](int, size_t begin, size_t end) {
        TMoveList list;
        uint64_t counted[3] = {0, 0, 0};
        for (size_t g = begin; g < end; g++) counted[Look(unit, g, list)]++;
        inNow += counted[1];
        inNext += counted[2];
    });
    for (int ply = 0; inNow.load() > 0 || inNext.load() > 0; ply++) {
        std::atomic<uint64_t> added{0};
        if (inNow.load() > 0)
            workers.ForEach(member, size_t(unit.words), 64, [&](int, size_t begin, size_t end) {
                uint64_t n = 0;
                for (size_t w = begin; w < end; w++) {
                    uint64_t set = unit.now.words[w];
                    if (set == 0) continue;
                    unit.now.words[w] = 0;
                    for (; set; set &= set - 1)
                        n += Unmove(unit, uint64_t(w) * 64 + uint64_t(__builtin_ctzll(set)), ply);
                }
                added += n;
            });
        std::swap(unit.now.words, unit.next.words);
        inNow = inNext.load() + added.load();
        inNext = 0;
    }
}

bool TBuilder::OnFile(const TSlice* slice) const {
    const TSliceKey& key = slice->index.Key();
    const uint64_t size = slice->index.Size();
    TBlockFile wld, distances;
    std::string why;
    return wld.Open(SlicePath(options.dir, key), EGDB_WLD_BLOCKS, key, size, why) &&
           distances.Open(DistancePath(options.dir, key), EGDB_DISTANCE_BLOCKS, key, size, why) &&
           wld.Verify(why) && distances.Verify(why);
}

// A slice read from its win/loss/draw file; the values of positions with a capture, which the
// file need not keep, are worked out again from the slices the captures lead to.
EGDB_COUNTS_BITS bool TBuilder::Load(TSlice* slice, int member, std::string& why) {
    const TSliceKey& key = slice->index.Key();
    const uint64_t size = slice->index.Size();
    const std::string path = SlicePath(options.dir, key);
    TBlockFile wld;
    // A slice that does not read back is named alone, also from within another's reading.
    why = EgdbSliceName(key);
    std::string reason;
    if (!wld.Open(path, EGDB_WLD_BLOCKS, key, size, reason)) return false;
    std::vector<uint8_t>& packed = slice->packed;
    packed.assign(size_t(slice->Bytes()), 0);
    // Packed as the blocks hold it, the padding past the last position a draw.
    if (!wld.ReadValues(packed.data())) return false;
    for (const uint8_t byte : packed)
        if (byte & (byte >> 1) & 0x55) return false;

    std::vector<TSlice*> held;
    bool ok = true;
    for (const TSliceKey& n : EgdbNeeds(key, true)) {
        TSlice* s = byCode[size_t(n.Code())];
        if (!(ok = Acquire(s, member, why))) break;
        held.push_back(s);
    }
    if (ok)
        workers.ForEach(member, size_t(size), 4096, [&](int, size_t begin, size_t end) {
            TMoveList list;
            for (size_t i = begin; i < end; i++) {
                TEgdbPosition position;
                slice->index.Position(i, position);
                const TEgdbBits bits = EgdbBitsOf(position);
                if (!EgdbHasCapture(bits)) continue;
                TOutcome outcome;
                EgdbForEachCapture(bits, list,
                                   [&](const TEgdbBits& next) { outcome.Add(Finished(next)); });
                SetValue(packed.data(), i, outcome.Value());
            }
        });
    for (TSlice* s : held) Release(s);
    return ok;
}

// Gives way to `bytes` more: the finished slices no unit reads now, longest unused first.
void TBuilder::MakeRoom(uint64_t bytes) {
    while (inUse + bytes > bound) {
        TSlice* oldest = nullptr;
        for (const auto& s : slices)
            if (s->state == TSlice::READY && s->pins == 0 &&
                (oldest == nullptr || s->used < oldest->used))
                oldest = s.get();
        if (oldest == nullptr) return;
        Drop(oldest);
        report.slicesDropped++;
    }
}

void TBuilder::Drop(TSlice* slice) {
    inUse -= slice->Bytes();
    std::vector<uint8_t>().swap(slice->packed);
    slice->state = TSlice::ABSENT;
}

// Holds a finished slice in memory until Release, reading it from its file if need be.
bool TBuilder::Acquire(TSlice* slice, int member, std::string& why) {
    std::unique_lock<std::mutex> lock(storeMutex);
    slice->pins++;
    slice->used = ++stamp;
    for (;;) {
        if (slice->state == TSlice::READY) return true;
        if (slice->state == TSlice::BUSY) {
            storeChanged.wait(lock);
            continue;
        }
        slice->state = TSlice::BUSY;
        MakeRoom(slice->Bytes());
        inUse += slice->Bytes();
        report.peakMemory = std::max(report.peakMemory, inUse);
        lock.unlock();
        const bool ok = Load(slice, member, why);
        lock.lock();
        storeChanged.notify_all();
        if (ok) {
            slice->state = TSlice::READY;
            report.slicesRead++;
            return true;
        }
        Drop(slice);
        slice->pins--;
        return false;
    }
}

void TBuilder::Release(TSlice* slice) {
    std::lock_guard<std::mutex> lock(storeMutex);
    if (--slice->pins == 0 && slice->users == 0 && slice->state == TSlice::READY) Drop(slice);
}

// A slice no longer to be built: the slices its moves lead into have one user less.
void TBuilder::Finish(TSlice* slice) {
    std::lock_guard<std::mutex> lock(storeMutex);
    for (const TSliceKey& n : EgdbNeeds(slice->index.Key())) {
        TSlice* s = byCode[size_t(n.Code())];
        if (--s->users == 0 && s->pins == 0 && s->state == TSlice::READY) Drop(s);
    }
}

// Both files of a part of a solved unit, from its arrays: the counts now hold the values
// (EGDB_UNKNOWN for a position with a capture), the results the moves to conversion (0 for a
// capture or a draw).
bool TBuilder::Save(TUnit& unit, int part, std::string& why) {
    const TSliceKey& key = unit.slice[part]->index.Key();
    const uint64_t size = unit.size[part];
    const uint64_t first = unit.Global(part, 0);
    uint8_t* values = unit.count.get() + first;
    uint16_t* mtc = unit.result.get() + first;
    int longest = 0;
    for (uint64_t i = 0; i < size; i++) longest = std::max(longest, int(mtc[i]));
    const int width = longest > 255 ? 2 : 1;
    uint8_t* far = reinterpret_cast<uint8_t*>(mtc);
    if (width == 1)
        for (uint64_t i = 0; i < size; i++) far[i] = uint8_t(mtc[i]);
    else
        for (uint64_t i = 0; i < size; i++) {
            const uint16_t d = mtc[i];
            far[2 * i] = uint8_t(d);
            far[2 * i + 1] = uint8_t(d >> 8);
        }
    if (!WriteBlockFile(SlicePath(options.dir, key), EGDB_WLD_BLOCKS, key, size, 1, values, why,
                        false) ||
        !WriteBlockFile(DistancePath(options.dir, key), EGDB_DISTANCE_BLOCKS, key, size, width, far,
                        why, false))
        return false;
    // A slice of the older format beside it has served its time.
    ::unlink(OldSlicePath(options.dir, key).c_str());
    return true;
}

// The slices of one unit depend only on each other and on slices settled before them.
bool TBuilder::BuildUnit(const TJob& job, int member, std::string& why) {
    TSlice* const a = job.a;
    TSlice* const b = job.b;
    const int parts = b ? 2 : 1;
    if (OnFile(a) && (b == nullptr || OnFile(b))) {
        for (int part = 0; part < parts; part++) Finish(part ? b : a);
        std::lock_guard<std::mutex> lock(progressMutex);
        report.slicesKept += parts;
        skipped += job.size;
        done += job.size;
        return true;
    }
    const std::string name = EgdbSliceName(a->index.Key());
    {
        std::lock_guard<std::mutex> lock(progressMutex);
        current = name;
    }
    const uint64_t working = TUnit::Working(a, b);
    {
        std::lock_guard<std::mutex> lock(storeMutex);
        MakeRoom(working);
        inUse += working;
        report.peakMemory = std::max(report.peakMemory, inUse);
    }
    // What the unit holds beyond its slices' packed values, given back when it ends.
    const uint64_t temporary = working - a->Bytes() - (b ? b->Bytes() : 0);
    auto giveBack = [&] {
        std::lock_guard<std::mutex> lock(storeMutex);
        inUse -= temporary;
    };
    std::vector<TSlice*> held;
    auto fail = [&] {
        for (TSlice* s : held) Release(s);
        std::lock_guard<std::mutex> lock(storeMutex);
        inUse -= working;
        return false;
    };
    TUnit unit;
    unit.slice[0] = a;
    unit.slice[1] = b;
    unit.size[0] = a->index.Size();
    unit.size[1] = b ? b->index.Size() : 0;
    unit.total = job.size;
    unit.words = (job.size + 63) / 64;
    unit.result.reset(new (std::nothrow) uint16_t[job.size]);
    unit.count.reset(new (std::nothrow) uint8_t[job.size]);
    unit.now.words.reset(new (std::nothrow) uint64_t[unit.words]());
    unit.next.words.reset(new (std::nothrow) uint64_t[unit.words]());
    if (!unit.result || !unit.count || !unit.now.words || !unit.next.words) {
        why = "not enough memory for unit " + name + " of " + std::to_string(job.size) +
              " positions (" + Gigabytes(working) + ")";
        return fail();
    }
    for (TSlice* s : job.needs) {
        if (!Acquire(s, member, why)) {
            why = "slice " + name + " needs slice " + why +
                  ", which does not read back whole: build it again";
            return fail();
        }
        held.push_back(s);
    }
    Solve(unit, member);
    unit.now.words.reset();
    unit.next.words.reset();
    for (TSlice* s : held) Release(s);

    // Each part's values packed for the units to come, and what goes to its files.
    for (int part = 0; part < parts; part++) {
        TSlice* s = unit.slice[part];
        const uint64_t size = unit.size[part];
        const uint64_t first = unit.Global(part, 0);
        s->packed.assign(size_t(s->Bytes()), 0);
        if (options.built) {
            std::vector<uint8_t> values(static_cast<size_t>(size));
            std::vector<uint16_t> mtc(static_cast<size_t>(size), 0);
            for (uint64_t i = 0; i < size; i++) {
                const uint16_t r = unit.result[first + i];
                const int kind = r & KIND;
                values[i] = uint8_t(kind == WON ? EGDB_WIN : kind == LOST ? EGDB_LOSS : EGDB_DRAW);
                if ((kind == WON || kind == LOST) && unit.count[first + i] != CAPTURE)
                    mtc[i] = r & DISTANCE;
            }
            std::lock_guard<std::mutex> lock(progressMutex);
            options.built(s->index.Key(), values, mtc);
        }
        for (uint64_t i = 0; i < size; i++) {
            const uint64_t g = first + i;
            const uint16_t r = unit.result[g];
            const int kind = r & KIND;
            const uint8_t value = kind == WON ? EGDB_WIN : kind == LOST ? EGDB_LOSS : EGDB_DRAW;
            SetValue(s->packed.data(), i, value);
            // The files leave out what a probe never reads: the writer packs those as it likes.
            const bool capture = unit.count[g] == CAPTURE;
            unit.count[g] = capture ? uint8_t(EGDB_UNKNOWN) : value;
            unit.result[g] = capture || value == EGDB_DRAW ? 0 : uint16_t(r & DISTANCE);
        }
    }
    for (int part = 0; part < parts; part++)
        if (!Save(unit, part, why)) {
            giveBack();
            return false;
        }
    unit.result.reset();
    unit.count.reset();
    giveBack();
    // In memory for the units to come, once on file, so that it can give way to them.
    for (int part = 0; part < parts; part++) {
        TSlice* s = unit.slice[part];
        Finish(s);
        std::lock_guard<std::mutex> lock(storeMutex);
        s->state = TSlice::READY;
        s->used = ++stamp;
        if (s->users == 0) Drop(s);
    }
    std::lock_guard<std::mutex> lock(progressMutex);
    report.slicesBuilt += parts;
    report.positions += job.size;
    done += job.size;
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

void TBuilder::MakeSlices(int pieces) {
    for (int p = 1; p <= pieces; p++)
        for (const TSliceKey& key : EgdbSlices(p)) {
            slices.push_back(std::make_unique<TSlice>(key));
            byCode[size_t(key.Code())] = slices.back().get();
        }
}

// A unit for each slice and its mirror, with what it reads and the memory it takes.
std::vector<TBuilder::TJob> TBuilder::Jobs(const std::vector<TSliceKey>& keys) const {
    std::vector<TJob> jobs;
    std::vector<bool> seen(EGDB_KEY_COUNT, false);
    for (const TSliceKey& key : keys) {
        if (seen[size_t(key.Code())]) continue;
        const TSliceKey swapped = key.Swapped();
        seen[size_t(key.Code())] = seen[size_t(swapped.Code())] = true;
        TJob job;
        job.a = byCode[size_t(key.Code())];
        job.b = swapped == key ? nullptr : byCode[size_t(swapped.Code())];
        job.size = job.a->index.Size() + (job.b ? job.b->index.Size() : 0);
        job.memory = TUnit::Working(job.a, job.b);
        for (TSlice* s : {job.a, job.b}) {
            if (s == nullptr) continue;
            for (const TSliceKey& n : EgdbNeeds(s->index.Key())) {
                TSlice* need = byCode[size_t(n.Code())];
                if (std::find(job.needs.begin(), job.needs.end(), need) != job.needs.end())
                    continue;
                job.needs.push_back(need);
                job.memory += need->Bytes();
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void TBuilder::SetBound() {
    bound = options.memory;
    if (bound == 0) {
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
        bound = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / 4 * 3
                                          : uint64_t(4) << 30;
    }
}

// Every unit must fit on its own, told before any work.
bool TBuilder::CheckFloor(const std::vector<TJob>& jobs, std::string& why) const {
    for (const TJob& job : jobs)
        if (job.memory > bound) {
            why = "unit " + EgdbSliceName(job.a->index.Key()) + " needs " + Gigabytes(job.memory) +
                  " of memory, more than the " + Gigabytes(bound) + " allowed";
            return false;
        }
    return true;
}

// The units of one number of pieces, each started as soon as the units its steps lead into
// are finished (a leading man's step and a crowning; captures lead to fewer pieces, all
// finished before) and its memory fits beside the units being built, largest first, a thread
// each, the threads with nothing to start sharing the passes of those running.
bool TBuilder::BuildPieces(const std::vector<TSliceKey>& keys, std::string& why) {
    std::vector<TJob> jobs = Jobs(keys);
    std::vector<int> jobOf(EGDB_KEY_COUNT, -1);
    for (size_t j = 0; j < jobs.size(); j++)
        for (TSlice* s : {jobs[j].a, jobs[j].b})
            if (s) jobOf[size_t(s->index.Key().Code())] = int(j);
    for (size_t j = 0; j < jobs.size(); j++) {
        std::vector<size_t> needs;
        for (TSlice* s : jobs[j].needs) {
            const int other = jobOf[size_t(s->index.Key().Code())];
            if (other >= 0 && size_t(other) != j &&
                std::find(needs.begin(), needs.end(), size_t(other)) == needs.end())
                needs.push_back(size_t(other));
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
    int running = 0;
    uint64_t committed = 0;  // memory of the units being built, their needs counted whole
    bool failed = false;
    // The largest ready unit that fits beside those being built; any, when none is.
    auto take = [&](size_t& j) {
        for (size_t k = ready.size(); k-- > 0;)
            if (running == 0 || committed + jobs[ready[k]].memory <= bound) {
                j = ready[k];
                ready.erase(ready.begin() + ptrdiff_t(k));
                return true;
            }
        return false;
    };
    // A member with no unit to start helps with the passes of the units being built.
    workers.Run(options.threads, [&](int member) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (failed || finished == jobs.size()) return;
            size_t j = 0;
            if (!take(j)) {
                lock.unlock();
                workers.Help(member);
                lock.lock();
                continue;
            }
            running++;
            committed += jobs[j].memory;
            lock.unlock();
            std::string mine;
            const bool ok = BuildUnit(jobs[j], member, mine);
            lock.lock();
            running--;
            committed -= jobs[j].memory;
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
    SetBound();
    // Every slice up to the requested size, so that each unit finds its successors.
    MakeSlices(options.pieces);
    std::vector<std::vector<TSliceKey>> byPieces(size_t(options.pieces) + 1);
    for (int pieces = 1; pieces <= options.pieces; pieces++) {
        byPieces[size_t(pieces)] = EgdbSlices(pieces);
        if (options.maxMen >= 0)
            std::erase_if(byPieces[size_t(pieces)], [&](const TSliceKey& k) {
                return k.moverMen + k.otherMen > options.maxMen;
            });
        for (const TSliceKey& key : byPieces[size_t(pieces)]) {
            total += byCode[size_t(key.Code())]->index.Size();
            for (const TSliceKey& n : EgdbNeeds(key)) byCode[size_t(n.Code())]->users++;
        }
        if (!CheckFloor(Jobs(byPieces[size_t(pieces)]), why)) return false;
    }
    if (!workers.Start(options.threads, why)) return false;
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
    for (int pieces = 1; ok && pieces <= options.pieces; pieces++)
        ok = BuildPieces(byPieces[size_t(pieces)], why);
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
    // The unit reads the slices it needs, and those reads the slices their captures lead to.
    std::string missing;
    for (const TSliceKey& n : EgdbNeededToBuild(key)) {
        struct stat info;
        if (::stat(SlicePath(options.dir, n).c_str(), &info) != 0 ||
            ::stat(DistancePath(options.dir, n).c_str(), &info) != 0)
            missing += (missing.empty() ? "" : ", ") + EgdbSliceName(n);
    }
    if (!missing.empty()) {
        why = "slice " + name + " needs slices not built yet: " + missing;
        return false;
    }
    for (const TSliceKey& n : EgdbNeededToBuild(key)) {
        TBlockFile wld;
        if (!wld.Open(SlicePath(options.dir, n), EGDB_WLD_BLOCKS, n, TSliceIndex(n).Size(), why) ||
            !wld.Verify(why)) {
            why = "slice " + name + " needs slice " + EgdbSliceName(n) +
                  ", which does not read back whole: build it again";
            return false;
        }
    }
    SetBound();
    MakeSlices(key.Pieces());
    const std::vector<TJob> jobs = Jobs({key});
    if (!CheckFloor(jobs, why)) return false;
    if (!workers.Start(options.threads, why)) return false;
    total = jobs[0].size;
    bool ok = false;
    std::atomic<bool> finished{false};
    // Member 0 builds; the others share its passes.
    workers.Run(options.threads, [&](int member) {
        if (member == 0) {
            ok = BuildUnit(jobs[0], 0, why);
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
