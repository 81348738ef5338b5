/*
 * Works out which slices lead into which and turns that into a build order. EgdbNeeds finds the
 * slices that one slice's moves may reach; EgdbPlan joins a slice with its mirror, merges their
 * needs and puts the unit a level above those it needs; EgdbNeededToBuild follows captures onward
 * from a unit's needs. They share the table behind Existing(), filled by number of pieces on
 * demand, which filters out keys without positions.
 */
#include "egdb/plan.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace {

// Whether a slice of this key exists (has positions); each number of pieces is listed when
// first asked for.
class TExisting {
  public:
    TExisting() : exists(EGDB_KEY_COUNT, false) {}
    bool operator()(const TSliceKey& key) {
        const int pieces = key.Pieces();
        if (pieces < 1 || pieces > EGDB_MAX_PIECES) return false;
        std::call_once(listed[pieces], [&] {
            for (const TSliceKey& k : EgdbSlices(pieces)) exists[size_t(k.Code())] = true;
        });
        return exists[size_t(key.Code())];
    }

  private:
    std::vector<bool> exists;
    std::once_flag listed[EGDB_MAX_PIECES + 1];
};

TExisting& Existing() {
    static TExisting existing;
    return existing;
}

// Callers may propose keys freely: one without positions or already listed is dropped here.
void Add(std::vector<TSliceKey>& keys, const TSliceKey& key) {
    if (Existing()(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
}

bool ByPiecesThenCode(const TSliceKey& a, const TSliceKey& b) {
    return a.Pieces() != b.Pieces() ? a.Pieces() < b.Pieces() : a.Code() < b.Code();
}

}  // namespace

// Pairs what the mover's side can become with what the other side can be left with, without
// looking at a board. The other side comes first in the new keys, as the turn passes. For counts
// 2, 0, 1, 1 and ranks 3 and 2, the mover has 1 + 3 + 4 = 8 forms and the other side 2, so
// captures propose 16 keys to Add.
std::vector<TSliceKey> EgdbNeeds(const TSliceKey& k, bool capturesOnly) {
    std::vector<TSliceKey> needs;
    // What the mover's side may become by a capture: a king moves and the men stay; a man
    // jumps forward, ahead of the leading rank or not, or crowns and leaves the rest behind.
    struct TSide {
        int men, kings, rank;
    };
    std::vector<TSide> movers = {{k.moverMen, k.moverKings, k.moverRank}};
    if (k.moverMen > 0) {
        for (int r = k.moverRank + 1; r <= 6; r++) movers.push_back({k.moverMen, k.moverKings, r});
        if (k.moverMen == 1)
            movers.push_back({0, k.moverKings + 1, EGDB_NO_MEN});
        else
            for (int r = 0; r <= k.moverRank; r++)
                movers.push_back({k.moverMen - 1, k.moverKings + 1, r});
    }
    // The other side loses one piece or more; with a man taken its leading rank may fall.
    for (int men = 0; men <= k.otherMen; men++)
        for (int kings = 0; kings <= k.otherKings; kings++) {
            // Keeping all pieces would be no capture, and a side left with none has no move to
            // look up.
            if (men + kings == k.otherMen + k.otherKings || men + kings == 0) continue;
            std::vector<int> ranks;
            if (men == k.otherMen)
                ranks.push_back(k.otherRank);
            else if (men == 0)
                ranks.push_back(EGDB_NO_MEN);
            else
                for (int r = 0; r <= k.otherRank; r++) ranks.push_back(r);
            for (int rank : ranks)
                for (const TSide& m : movers)
                    Add(needs, {men, kings, m.men, m.kings, rank, m.rank});
        }
    // The leading man's step, or at the last rank its crowning.
    if (!capturesOnly && k.moverMen > 0) {
        // Steps that do not pass the leading rank land in the mirror and need nothing. After a
        // crowning another man may still stand on rank 6, so r goes that far; with a single man
        // the seven keys are equal and Add keeps one.
        if (k.moverRank < 6)
            Add(needs,
                {k.otherMen, k.otherKings, k.moverMen, k.moverKings, k.otherRank, k.moverRank + 1});
        else
            for (int r = 0; r <= 6; r++)
                Add(needs, {k.otherMen, k.otherKings, k.moverMen - 1, k.moverKings + 1, k.otherRank,
                            k.moverMen > 1 ? r : EGDB_NO_MEN});
    }
    // A unit must not stand in its own needs: levelOf in EgdbPlan would call itself for it without
    // end.
    std::erase_if(needs, [&](const TSliceKey& n) { return n == k || n == k.Swapped(); });
    std::sort(needs.begin(), needs.end(), ByPiecesThenCode);
    return needs;
}

// Takes all needs of both halves, then goes on through captures only. The recursion ends because a
// capture removes at least one piece, which is also why sorting by pieces puts a slice after those
// its captures need.
std::vector<TSliceKey> EgdbNeededToBuild(const TSliceKey& key) {
    std::vector<bool> seen(EGDB_KEY_COUNT, false);
    std::vector<TSliceKey> all;
    std::function<void(const TSliceKey&)> reading = [&](const TSliceKey& s) {
        if (seen[size_t(s.Code())]) return;
        seen[size_t(s.Code())] = true;
        all.push_back(s);
        for (const TSliceKey& n : EgdbNeeds(s, true)) reading(n);
    };
    for (const TSliceKey& half : {key, key.Swapped()})
        if (Existing()(half))
            for (const TSliceKey& n : EgdbNeeds(half)) reading(n);
    std::sort(all.begin(), all.end(), ByPiecesThenCode);
    return all;
}

std::vector<TEgdbPlanUnit> EgdbPlan(int pieces) {
    std::vector<TEgdbPlanUnit> units;
    std::vector<int> unitOf(EGDB_KEY_COUNT, -1);
    for (int p = 1; p <= std::min(pieces, EGDB_MAX_PIECES); p++)
        for (const TSliceKey& key : EgdbSlices(p)) {
            if (unitOf[size_t(key.Code())] >= 0) continue;
            TEgdbPlanUnit unit;
            unit.key = key;
            // With equal counts and ranks on both sides the mirror is the slice itself, whose
            // positions must count once.
            unit.mirrored = !(key.Swapped() == key) && Existing()(key.Swapped());
            unit.positions = TSliceIndex(key).Size();
            unit.needs = EgdbNeeds(key);
            if (unit.mirrored) {
                unit.positions += TSliceIndex(key.Swapped()).Size();
                for (const TSliceKey& n : EgdbNeeds(key.Swapped()))
                    if (std::find(unit.needs.begin(), unit.needs.end(), n) == unit.needs.end())
                        unit.needs.push_back(n);
                std::sort(unit.needs.begin(), unit.needs.end(), ByPiecesThenCode);
                unitOf[size_t(key.Swapped().Code())] = int(units.size());
            }
            unitOf[size_t(key.Code())] = int(units.size());
            units.push_back(unit);
        }
    // Every step leads to more advanced men or fewer of them and every capture to fewer
    // pieces: the needs never go round in a circle.
    std::vector<int> level(units.size(), 0);
    // Level 0 means not yet worked out. Needs exist and have no more pieces than the unit, so
    // unitOf has an index for them. Needs at levels 1 and 3 give level 4.
    std::function<int(size_t)> levelOf = [&](size_t u) {
        if (level[u] == 0) {
            int l = 1;
            for (const TSliceKey& n : units[u].needs)
                l = std::max(l, 1 + levelOf(size_t(unitOf[size_t(n.Code())])));
            level[u] = l;
        }
        return level[u];
    };
    for (size_t u = 0; u < units.size(); u++) units[u].level = levelOf(u);
    // The indices in unitOf are places from before this sort, so the levels must be complete
    // first.
    std::stable_sort(
        units.begin(), units.end(),
        [](const TEgdbPlanUnit& a, const TEgdbPlanUnit& b) { return a.level < b.level; });
    return units;
}

std::string EgdbSliceName(const TSliceKey& key) {
    char name[32];
    key.FileName(name, sizeof name);
    return name;
}

bool EgdbSliceNamed(const std::string& name, TSliceKey& key) {
    // "db" and the four counts, '-', then each side's rank or '-' for no men.
    if (name.size() != 9 || name.compare(0, 2, "db") != 0 || name[6] != '-') return false;
    int counts[4];
    for (size_t i = 0; i < 4; i++) {
        if (name[2 + i] < '0' || name[2 + i] > '0' + EGDB_MAX_PIECES) return false;
        counts[i] = name[2 + i] - '0';
    }
    int ranks[2];
    for (size_t i = 0; i < 2; i++) {
        const char c = name[7 + i];
        if (c == '-')
            ranks[i] = EGDB_NO_MEN;
        else if (c >= '0' && c <= '6')
            ranks[i] = c - '0';
        else
            return false;
    }
    const TSliceKey k{counts[0], counts[1], counts[2], counts[3], ranks[0], ranks[1]};
    // Writing the key back and comparing refuses any other spelling; key stays unchanged on
    // failure.
    if (!Existing()(k) || EgdbSliceName(k) != name) return false;
    key = k;
    return true;
}
