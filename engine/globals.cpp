// The engine's program-wide objects, the one definition of each for every program and test.
#include "engine/globals.h"

#include "engine/evaluation.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/metrics.h"
#include "engine/searcher.h"

THashTable* HashTable = nullptr;
namespace {
// Builds the table at its place and gives it back at the end of the run, after everything
// built later.
struct THashTableOwner {
    THashTableOwner() { HashTable = THashTable::CreateAtStartUp(HASH_BUCKETS); }
    ~THashTableOwner() {
        delete HashTable;
        HashTable = nullptr;
    }
};
[[gnu::init_priority(BUILD_HASH_TABLE)]] THashTableOwner hashTableOwner;
}  // namespace

constinit class TMetrics TMetrics;
constinit class TKillers TKillers;
// Its constructor installs the middle-game values.
constinit class PositionalWeigth PositionalWeigth;
[[gnu::init_priority(BUILD_SEARCHER)]] class TSearcher TSearcher;
