// The program-wide objects, in the order they are built. The move generator comes first: it
// is constant-initialised with the rules core.
#include "globals.h"

#include "engine/searcher.h"
#include "evaluation.h"
#include "gadgets.h"
#include "game_status.h"
#include "graphics.h"
#include "hashtable.h"
#include "killers.h"
#include "metrics.h"
#include "quorl_window.h"
#include "record/game.h"

THashTable* HashTable = new THashTable(HASH_BUCKETS, 1);
namespace {
// Gives the table back at the end of the run, after everything built later.
struct THashTableOwner {
    ~THashTableOwner() {
        delete HashTable;
        HashTable = nullptr;
    }
} hashTableOwner;
}  // namespace

class TMetrics TMetrics;
class TKillers TKillers;
Status_Of_The_Game GameStatus;
// Its constructor installs the middle-game values.
class PositionalWeigth PositionalWeigth;
class TSearcher TSearcher;
TGraphics Driver;
Game GameRecord;
TQuorlWindow* MainWindowPtr = nullptr;
TStatusBar* StatusBar = nullptr;

namespace {

void ShowProgress(void*, const char* text) {
    if (StatusBar) StatusBar->SetText(text);
}

// The searcher shares its two flags with the window and writes its progress to the status
// bar (from the thinking thread; the status bar hands it to the window's thread).
struct THostBinding {
    THostBinding() {
        TSearcher.Host.StopRequest = &GameStatus.StopRequest;
        TSearcher.Host.MoveReady = &GameStatus.MoveReady;
        TSearcher.Host.Progress = ShowProgress;
        TSearcher.Host.ProgressContext = nullptr;
    }
} hostBinding;

}  // namespace
