// The engine's program-wide objects for hosts that have no others to interleave with them
// (tests, headless tools), in the program's construction order. The window program defines
// these itself, among its own objects.
#include "evaluation.h"
#include "hashtable.h"
#include "killers.h"
#include "metrics.h"
#include "searcher.h"

THashTable* HashTable = new THashTable(HASH_BUCKETS, 1);
class TMetrics TMetrics;
class TKillers TKillers;
class PositionalWeigth PositionalWeigth;
class TSearcher TSearcher;
