#include "builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "index.h"
#include "movegen.h"
#include "slicefile.h"
#include "threadstart.h"
#include "workers.h"

namespace {

// Working values are the stored codes (slicefile.h); 0 means not settled yet while a slice is
// being built, and a draw once it is finished.
const uint8_t UNSETTLED = 0;

inline uint8_t Won(int pass) {
    return uint8_t(pass < EGDB_MAX_DISTANCE ? pass : EGDB_MAX_DISTANCE);
}
inline uint8_t Lost(int pass) {
    return uint8_t(128 | Won(pass));
}

struct TBuildSlice {
    explicit TBuildSlice(const TSliceKey& key)
        : index(key), values(new std::atomic<uint8_t>[index.Size()]) {
        for (uint64_t i = 0; i < index.Size(); i++)
            values[i].store(UNSETTLED, std::memory_order_relaxed);
    }
    TSliceIndex index;
    std::unique_ptr<std::atomic<uint8_t>[]> values;  // the stored codes
    std::unique_ptr<std::atomic<uint8_t>[]> wld;     // while built: 0, or a TEgdbValue + 1
};

using Clock = std::chrono::steady_clock;

// Order of building within one number of pieces: fewer men first, then the leading ranks'
// sum from the far rows back. Slices of one stage never lead into each other but through a
// pair's exchange of the move.
int Stage(const TSliceKey& key) {
    return (key.moverMen + key.otherMen) * 64 + (14 - key.moverRank - key.otherRank);
}

class TBuilder {
  public:
    TBuilder(const TEgdbBuildOptions& buildOptions, TEgdbBuildReport& buildReport)
        : options(buildOptions), report(buildReport), byCode(EGDB_KEY_COUNT, nullptr) {}

    bool Run(std::string& why);

  private:
    bool BuildUnit(TBuildSlice* a, TBuildSlice* b, int threads, std::string& why);
    bool BuildGroup(const std::vector<TSliceKey>& group, std::string& why);
    bool LoadFinished(TBuildSlice* slice);
    bool Save(TBuildSlice* slice, std::string& why);
    // A unit is built in two rounds of passes. The first settles win, loss or draw, each pass
    // using what the others settled. The second gives wins and losses their distance: pass k
    // settles the positions k plies from the end of the game with best play (the winner the
    // shortest road, the loser the longest), counting only results of smaller distance.
    struct TPassOf {
        TBuildSlice* a;
        TBuildSlice* b;
        bool distances;
        int pass;
        std::atomic<bool>* later;  // set when a result was seen that counts in a later pass
    };
    // One pass over a slice; returns the positions settled.
    uint64_t Pass(TBuildSlice* slice, const TPassOf& unit, int threads);
    // The position's new code (or wld entry in the first round); UNSETTLED for no change.
    uint8_t Evaluate(TBuildSlice* slice, uint64_t index, const TPassOf& unit,
                     class TMoveGenerator& generator, TMoveList& list);
    // The successor's result for the side to move in it, as far as the pass may use it.
    TEgdbValue Lookup(const int* board, const TPassOf& unit) const;
    void ShowProgress(bool last);

    const TEgdbBuildOptions& options;
    TEgdbBuildReport& report;
    std::vector<std::unique_ptr<TBuildSlice>> slices;
    std::vector<TBuildSlice*> byCode;

    // Progress: positions of settled slices and of the current unit's first pass.
    uint64_t total = 0;
    std::atomic<uint64_t> done{0};
    uint64_t skipped = 0;
    std::mutex progressMutex;
    std::string current;
    Clock::time_point start;
    TWorkers workers;
};

TEgdbValue TBuilder::Lookup(const int* board, const TPassOf& unit) const {
    TEgdbPosition position;
    EgdbFromBoard(board, WHITE, position);
    const TSliceKey& key = position.key;
    if (key.moverMen + key.moverKings == 0) return EGDB_LOSS;  // lost already: distance 0
    const TBuildSlice* slice = byCode[size_t(key.Code())];
    const uint64_t i = slice->index.Index(position);
    const uint8_t code = slice->values[i].load(std::memory_order_relaxed);
    const bool inUnit = slice == unit.a || slice == unit.b;
    if (!unit.distances) {
        if (!inUnit) return EgdbValueOf(code);
        const uint8_t w = slice->wld[i].load(std::memory_order_relaxed);
        return w == 0 ? EGDB_UNKNOWN : TEgdbValue(w - 1);
    }
    TEgdbValue value = EgdbValueOf(code);
    if (inUnit) {
        value = TEgdbValue(slice->wld[i].load(std::memory_order_relaxed) - 1);
        if (value == EGDB_DRAW) return EGDB_DRAW;
        if (code == UNSETTLED) {
            unit.later->store(true, std::memory_order_relaxed);
            return EGDB_UNKNOWN;
        }
    }
    // A result counts from the pass after its distance only, so that pass k settles exactly
    // the positions k plies from the end (and the same whatever the threads' order).
    if (value != EGDB_DRAW && EgdbDistanceOf(code) >= unit.pass) {
        unit.later->store(true, std::memory_order_relaxed);
        return EGDB_UNKNOWN;
    }
    return value;
}

uint8_t TBuilder::Evaluate(TBuildSlice* slice, uint64_t index, const TPassOf& unit,
                           class TMoveGenerator& generator, TMoveList& list) {
    TEgdbPosition position;
    slice->index.Position(index, position);
    int board[BOARD_SIZE];
    EgdbToBoard(position, board);
    generator.MakeMoveList(board, BLACK, &list);
    const uint8_t won = unit.distances ? Won(unit.pass) : uint8_t(EGDB_WIN + 1);
    const uint8_t lost = unit.distances ? Lost(unit.pass) : uint8_t(EGDB_LOSS + 1);
    if (list.NumMoves == 0) return lost;
    bool allWon = true;
    for (int i = 0; i < list.NumMoves; i++) {
        int child[BOARD_SIZE];
        for (int s = 0; s < BOARD_SIZE; s++) child[s] = board[s];
        generator.MakeMove(list.Moves[i], child);
        const TEgdbValue v = Lookup(child, unit);
        if (v == EGDB_LOSS) return won;
        if (v != EGDB_WIN) allWon = false;
    }
    return allWon ? lost : UNSETTLED;
}

uint64_t TBuilder::Pass(TBuildSlice* slice, const TPassOf& unit, int threads) {
    const uint64_t size = slice->index.Size();
    const uint64_t chunk = 4096;
    std::atomic<uint64_t> next{0};
    std::atomic<uint64_t> settled{0};
    auto work = [&](int) {
        class TMoveGenerator generator;
        TMoveList list;
        uint64_t mine = 0;
        for (;;) {
            const uint64_t begin = next.fetch_add(chunk);
            if (begin >= size) break;
            const uint64_t end = begin + chunk < size ? begin + chunk : size;
            for (uint64_t i = begin; i < end; i++) {
                const uint8_t w = slice->wld[i].load(std::memory_order_relaxed);
                if (unit.distances ? w == EGDB_DRAW + 1 ||
                                         slice->values[i].load(std::memory_order_relaxed) != 0
                                   : w != 0)
                    continue;
                const uint8_t v = Evaluate(slice, i, unit, generator, list);
                if (v == UNSETTLED) continue;
                (unit.distances ? slice->values : slice->wld)[i].store(v,
                                                                       std::memory_order_relaxed);
                mine++;
            }
        }
        settled += mine;
    };
    if (size < 4 * chunk) threads = 1;
    workers.Run(threads, work);
    return settled.load();
}

bool TBuilder::LoadFinished(TBuildSlice* slice) {
    std::vector<uint8_t> codes;
    std::string why;
    const uint64_t size = slice->index.Size();
    if (!ReadSliceFile(SlicePath(options.dir, slice->index.Key()), slice->index.Key(), size, codes,
                       why))
        return false;
    for (uint64_t i = 0; i < size; i++) slice->values[i].store(codes[i], std::memory_order_relaxed);
    return true;
}

bool TBuilder::Save(TBuildSlice* slice, std::string& why) {
    const uint64_t size = slice->index.Size();
    std::vector<uint8_t> codes(static_cast<size_t>(size));
    for (uint64_t i = 0; i < size; i++) codes[i] = slice->values[i].load(std::memory_order_relaxed);
    return WriteSliceFile(SlicePath(options.dir, slice->index.Key()), slice->index.Key(), size,
                          codes, why);
}

// The slices of one unit depend only on each other and on slices settled before them.
bool TBuilder::BuildUnit(TBuildSlice* a, TBuildSlice* b, int threads, std::string& why) {
    const uint64_t size = a->index.Size() + (b ? b->index.Size() : 0);
    if (LoadFinished(a) && (b == nullptr || LoadFinished(b))) {
        std::lock_guard<std::mutex> lock(progressMutex);
        report.slicesKept += b ? 2 : 1;
        skipped += size;
        done += size;
        return true;
    }
    // Half a pair on file is built again with its partner.
    for (TBuildSlice* s : {a, b})
        if (s)
            for (uint64_t i = 0; i < s->index.Size(); i++)
                s->values[i].store(UNSETTLED, std::memory_order_relaxed);
    {
        char name[32];
        a->index.Key().FileName(name, sizeof name);
        std::lock_guard<std::mutex> lock(progressMutex);
        current = name;
    }
    for (TBuildSlice* s : {a, b})
        if (s) {
            s->wld.reset(new std::atomic<uint8_t>[s->index.Size()]);
            for (uint64_t i = 0; i < s->index.Size(); i++)
                s->wld[i].store(0, std::memory_order_relaxed);
        }
    std::atomic<bool> later{false};
    for (;;) {
        const TPassOf unit{a, b, false, 0, &later};
        uint64_t settled = Pass(a, unit, threads);
        if (b) settled += Pass(b, unit, threads);
        if (settled == 0) break;
    }
    for (TBuildSlice* s : {a, b})
        if (s)
            for (uint64_t i = 0; i < s->index.Size(); i++)
                if (s->wld[i].load(std::memory_order_relaxed) == 0)
                    s->wld[i].store(EGDB_DRAW + 1, std::memory_order_relaxed);
    for (int pass = 1;; pass++) {
        later = false;
        const TPassOf unit{a, b, true, pass, &later};
        uint64_t settled = Pass(a, unit, threads);
        if (b) settled += Pass(b, unit, threads);
        if (settled == 0 && !later.load()) break;
    }
    for (TBuildSlice* s : {a, b})
        if (s) s->wld.reset();
    // What is still unsettled is a draw, whose code is the same 0.
    for (TBuildSlice* s : {a, b}) {
        if (s == nullptr) continue;
        if (!Save(s, why)) return false;
    }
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

// Large units one after another with every thread on each pass, then the small ones side by
// side, a thread each.
bool TBuilder::BuildGroup(const std::vector<TSliceKey>& group, std::string& why) {
    std::vector<std::pair<TBuildSlice*, TBuildSlice*>> units;
    std::vector<bool> taken(group.size(), false);
    for (size_t i = 0; i < group.size(); i++) {
        if (taken[i]) continue;
        const TSliceKey swapped = group[i].Swapped();
        for (size_t j = i; j < group.size(); j++)
            if (group[j] == swapped) taken[j] = true;
        TBuildSlice* a = byCode[size_t(group[i].Code())];
        TBuildSlice* b = swapped == group[i] ? nullptr : byCode[size_t(swapped.Code())];
        units.emplace_back(a, b);
    }
    auto size = [](const std::pair<TBuildSlice*, TBuildSlice*>& u) {
        return u.first->index.Size() + (u.second ? u.second->index.Size() : 0);
    };
    // A unit too big to share a thread with the others gets them all; the rest go largest
    // first, so that no long one starts last.
    uint64_t groupSize = 0;
    for (const auto& u : units) groupSize += size(u);
    const uint64_t large = std::max<uint64_t>(1 << 16, groupSize / uint64_t(4 * options.threads));
    std::stable_sort(units.begin(), units.end(),
                     [&](const auto& x, const auto& y) { return size(x) > size(y); });
    std::vector<std::pair<TBuildSlice*, TBuildSlice*>> small;
    for (const auto& u : units) {
        if (size(u) < large || options.threads == 1) {
            small.push_back(u);
        } else if (!BuildUnit(u.first, u.second, options.threads, why)) {
            return false;
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex whyMutex;
    auto work = [&](int) {
        for (size_t i = next++; i < small.size() && !failed; i = next++) {
            std::string mine;
            if (!BuildUnit(small[i].first, small[i].second, 1, mine)) {
                std::lock_guard<std::mutex> lock(whyMutex);
                if (!failed.exchange(true)) why = mine;
            }
        }
    };
    workers.Run(int(std::min(small.size(), size_t(options.threads))), work);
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
    // Every slice up to the requested size, so that each unit finds its successors.
    for (int pieces = 1; pieces <= options.pieces; pieces++)
        for (const TSliceKey& key : EgdbSlices(pieces)) {
            slices.push_back(std::make_unique<TBuildSlice>(key));
            byCode[size_t(key.Code())] = slices.back().get();
            if (options.maxMen < 0 || key.moverMen + key.otherMen <= options.maxMen)
                total += slices.back()->index.Size();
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
    for (int pieces = 1; ok && pieces <= options.pieces; pieces++) {
        // Fewer men first: a man that is crowned leads into a slice with one man less. Within a
        // material, the leading men's ranks from the far row back, since men only advance.
        std::vector<TSliceKey> keys = EgdbSlices(pieces);
        if (options.maxMen >= 0)
            std::erase_if(
                keys, [&](const TSliceKey& k) { return k.moverMen + k.otherMen > options.maxMen; });
        std::stable_sort(keys.begin(), keys.end(), [](const TSliceKey& x, const TSliceKey& y) {
            return Stage(x) < Stage(y);
        });
        // Units of one count of men and one sum of leading ranks depend only on earlier ones.
        std::vector<TSliceKey> group;
        for (size_t i = 0; ok && i < keys.size(); i++) {
            group.push_back(keys[i]);
            const bool last = i + 1 == keys.size() || Stage(keys[i + 1]) != Stage(keys[i]);
            if (last) {
                ok = BuildGroup(group, why);
                group.clear();
            }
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

}  // namespace

bool EgdbBuild(const TEgdbBuildOptions& options, TEgdbBuildReport& report, std::string& why) {
    if (options.pieces < 1 || options.pieces > EGDB_MAX_PIECES) {
        why = "pieces must be from 1 to " + std::to_string(EGDB_MAX_PIECES);
        return false;
    }
    TBuilder builder(options, report);
    return builder.Run(why);
}
