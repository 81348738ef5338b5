// The hint's search, on the thinking thread.
#include "gui/hint.h"

#include <vector>

#include "engine/search.h"
#include "gui/analysis_pane.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/thinking.h"
#include "record/game.h"

namespace {

// Here rather than on the thread's stack: it holds a whole line of moves.
TSearchResult hinted;

void ShowProgress(void*, const TSearchProgress& progress) {
    GameControl.View().ShowSearchProgress(progress);
}

}  // namespace

void StartHint() {
    StartThinkingThread(hint_code);
}

void* hint_code(void*) {
    // Thinking was set for this very thread; the board and the record stay as they are.
    if (GameControl.ComputerCanMove()) {
        TSearchRequest request;
        request.engine = GameStatus.StrongEngine ? TEngineKind::Strong : TEngineKind::Classic;
        request.position.Set(GameStatus.Board, GameStatus.Turn);
        request.limits.levelTime = GameStatus.LevelTime;
        request.progress = ShowProgress;
        std::vector<const int*> played;
        if (request.engine == TEngineKind::Strong) {
            const Game& record = GameControl.Record;
            const GameNode* node = record.head->next;
            for (int i = 0; i < record.position && node != nullptr; i++, node = node->next)
                played.push_back(node->move);
            request.history = {record.initialBoard, record.initialSide, played.data(),
                               int(played.size())};
        }
        AnalysisPane.BeginSearch(GameStatus.Turn, true, GameStatus.PlayMode);
        if (!RunSearch(request, hinted) && request.engine == TEngineKind::Strong) {
            request.engine = TEngineKind::Classic;
            RunSearch(request, hinted);
        }
        GameControl.View().ShowSearchDone(hinted, request.position);
        if (hinted.hasMove)
            GameControl.View().OnWindowThread([] { GameControl.View().ShowHint(hinted.move); });
    }
    GameStatus.Thinking = false;
    return nullptr;
}
