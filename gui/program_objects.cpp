// The window program's own program-wide objects. They are built among the engine's
// (engine/globals.cpp) at the places that give the program's order: the move generator,
// HashTable, TMetrics, TKillers, GameStatus, PositionalWeigth, TSearcher, Driver, GameRecord.
#include "gui/program_objects.h"

#include "engine/globals.h"
#include "engine/searcher.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "platform/gadgets.h"
#include "record/game.h"

namespace {
constexpr int BUILD_GAME_STATUS = BUILD_HASH_TABLE + 100;
constexpr int BUILD_DRIVER = BUILD_SEARCHER + 100;
constexpr int BUILD_GAME_RECORD = BUILD_DRIVER + 100;
constexpr int BIND_HOST = BUILD_GAME_RECORD + 100;
static_assert(BUILD_HASH_TABLE < BUILD_GAME_STATUS && BUILD_GAME_STATUS < BUILD_SEARCHER);
}  // namespace

[[gnu::init_priority(BUILD_GAME_STATUS)]] Status_Of_The_Game GameStatus;
[[gnu::init_priority(BUILD_DRIVER)]] TGraphics Driver;
[[gnu::init_priority(BUILD_GAME_RECORD)]] Game GameRecord;
TStatusBar* StatusBar = nullptr;

namespace {

void ShowProgress(void*, const char* text) {
    if (StatusBar) StatusBar->SetText(text);
}

// The searcher shares its two flags with the window and writes its progress to the status
// bar (from the thinking thread; the status bar hands it to the window's thread). Bound once
// the searcher is built: building it sets its own defaults.
struct THostBinding {
    THostBinding() {
        TSearcher.Host.StopRequest = &GameStatus.StopRequest;
        TSearcher.Host.MoveReady = &GameStatus.MoveReady;
        TSearcher.Host.Progress = ShowProgress;
        TSearcher.Host.ProgressContext = nullptr;
    }
};
[[gnu::init_priority(BIND_HOST)]] THostBinding hostBinding;

}  // namespace
