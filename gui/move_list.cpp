// The move list: its items from the record, and the window's part, which keeps it with the
// game and jumps to the move chosen.
#include "gui/move_list.h"

#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/move_history.h"
#include "gui/quorl_window.h"
#include "record/game.h"

std::vector<TListItem> MoveListItems(const Game& record, const TPdnGame* read) {
    const std::vector<TMoveEntry> entries = MoveEntries(record, read);
    std::vector<TListItem> items;
    items.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        const TMoveEntry& e = entries[i];
        // White's answer shares the line of its pair's Black move when both are plain.
        const bool follows = e.ply > 0 && e.side == WHITE && e.comments.empty() && i > 1 &&
                             entries[i - 1].side == BLACK && entries[i - 1].number == e.number &&
                             !items.back().wide;
        const bool wide = e.ply == 0 || !e.comments.empty() || (e.side == WHITE && !follows);
        items.push_back({EntryText(e, follows), EntrySpoken(e), wide});
    }
    return items;
}

void TQuorlWindow::AttachMoveList(TListPanel* panel) {
    MoveList = panel;
    if (MoveList == nullptr) return;
    MoveList->OnChoose = [this](int ply) { GoToMove(ply); };
    ShowRecord();
}

void TQuorlWindow::ShowRecord() {
    if (MoveList != nullptr) {
        MoveList->SetItems(MoveListItems(GameRecord, GameControl.GameRead()));
        MoveList->Mark(GameRecord.position);
    }
    MarkLastMove();
}

void TQuorlWindow::GoToMove(int ply) {
    if (GameStatus.Thinking) {
        Announce("the computer is thinking");
        return;
    }
    EndDrag();
    GameControl.GoToMove(ply);
}

void TQuorlWindow::CmViewMoveList() {
    if (MoveList == nullptr) return;
    const bool shown = !MoveList->IsShown();
    // The keyboard goes back to the board when its list goes.
    if (!shown && MoveList->HasFocus()) SetFocus();
    MoveList->Show(shown);
}

void TQuorlWindow::CeViewMoveList(TCommandEnabler& ce) {
    ce.Enable(MoveList != nullptr);
    ce.SetCheck(MoveList != nullptr && MoveList->IsShown() ? TCommandEnabler::Checked
                                                           : TCommandEnabler::Unchecked);
}
