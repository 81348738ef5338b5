#include "tools/search/thinking.h"

#include <string>

#include "core/position.h"
#include "engine/evaluation.h"
#include "engine/hashtable.h"
#include "engine/searcher.h"
#include "engine/threads.h"

std::atomic<bool> StopRequest{false};
std::atomic<bool> MoveReady{false};

namespace {

TSearchThreads SearchThreads;

void PrintProgress(void* context, const char* text) {
    static_cast<TOutput*>(context)->Line(std::string("info ") + text);
}

}  // namespace

int LevelTime(int level) {
    return LEVELS[level].TimeLimit;
}

void InstallHost(TOutput& out) {
    TSearcher.Host.StopRequest = &StopRequest;
    TSearcher.Host.MoveReady = &MoveReady;
    TSearcher.Host.Progress = PrintProgress;
    TSearcher.Host.ProgressContext = &out;
}

TQuietProgress::TQuietProgress() : saved(TSearcher.Host.Progress) {
    TSearcher.Host.Progress = IgnoreProgress;
}

TQuietProgress::~TQuietProgress() {
    TSearcher.Host.Progress = saved;
}

void Think(const TPosition& position, const TSearchLimits& limits, TSearchOutcome& outcome) {
    int board[BOARD_SIZE];
    CopyBoard(board, position.Board);
    for (int& m : outcome.move) m = 0;
    TSearcher.timeLimit = limits.timeLimit;
    TSearcher.maxIterDepth = limits.maxDepth;
    TSearcher.GetComputerMoveHash(board, position.Turn, outcome.move);
    outcome.report = TSearcher.moveInfoStr;
    // With one legal move nothing is searched and the counters are the last search's.
    outcome.nodes = TSearcher.moveLists[0].NumMoves == 1 ? 0 : TSearcher.nodes;
}

int StaticEvaluation(const TPosition& position) {
    int board[BOARD_SIZE];
    CopyBoard(board, position.Board);
    TMaterial material;
    material.SetBoard(board);
    return material.GetPosEval(position.Turn, board) + material.GetMatEval(position.Turn);
}

void ClearTable() {
    HashTable->Flush();
}

bool SetThreads(int threads) {
    const bool started = SearchThreads.SetThreads(threads);
    TSearcher.Pool = SearchThreads.Threads() > 1 ? &SearchThreads : nullptr;
    return started;
}

int Threads() {
    return SearchThreads.Threads();
}

bool SetHashSize(int megabytes) {
    THashTable* table = THashTable::Create(THashTable::BucketsForMegabytes(megabytes));
    if (table == nullptr) return false;
    delete HashTable;
    HashTable = table;
    return true;
}

long long HashEntries() {
    return (long long)HashTable->bucketCount * HashTable->bucketSize;
}
