// Resign and Offer draw: the window's side of the end of a game, which GameControl judges.
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/quorl_window.h"
#include "platform/dialogs.h"
#include "platform/system.h"

void TQuorlWindow::CmGameResign() {
    if (GameStatus.Thinking) return;
    EndDrag();
    // The control judges what the resignation means for the game.
    GameControl.Resign();
}

void TQuorlWindow::CmGameOfferDraw() {
    if (GameStatus.Thinking) return;
    EndDrag();
    GameControl.OfferDraw();
}

void TQuorlWindow::CeGameResignOrOfferDraw(TCommandEnabler& ce) {
    // One enabler serves both commands, so they are enabled and disabled together.
    ce.Enable(GameControl.CanResignOrOfferDraw());
}

// Names the offering side first and asks the other one. Only Yes accepts; every other answer
// counts as a refusal.
bool TQuorlWindow::AskDraw(TPlayer offering) {
    const std::string text = std::string(offering == BLACK ? "Black" : "White") +
                             " offers a draw. Does " + (offering == BLACK ? "White" : "Black") +
                             " accept it?";
    return MessageBox(text.c_str(), "Offer draw", MB_YESNO | MB_ICONQUESTION) == IDYES;
}
