// The commands of the game's details, the openings, the analysis pane and hints: each handler
// asks what it must and leaves the game to GameControl and the pane to AnalysisPane.
#include <string>
#include <vector>

#include "core/move.h"
#include "core/movetext.h"
#include "gui/analysis_pane.h"
#include "gui/board_speech.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/hint.h"
#include "gui/openings.h"
#include "gui/program_objects.h"
#include "gui/quorl_window.h"
#include "platform/dialogs.h"
#include "platform/frame.h"
#include "platform/gadgets.h"
#include "platform/text_panel.h"
#include "record/game.h"

namespace {

// The hint's frames, apart from the cursor's, the lifted piece's and the last move's.
const TColor HINT_COLOR = RGB(0, 255, 0);
// Between the program's title and the game's details.
const char TITLE_SEPARATOR[] = " \u2014 ";

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An unknown value shows as an empty field.
std::string FieldText(const std::string& value) {
    return IsKnownDetail(value) ? value : "";
}

struct TDetailField {
    int id;
    std::string TGameDetails::*value;
};
const TDetailField DETAIL_FIELDS[] = {
    {IDC_DETAILSEVENT, &TGameDetails::event}, {IDC_DETAILSSITE, &TGameDetails::site},
    {IDC_DETAILSDATE, &TGameDetails::date},   {IDC_DETAILSROUND, &TGameDetails::round},
    {IDC_DETAILSBLACK, &TGameDetails::black}, {IDC_DETAILSWHITE, &TGameDetails::white},
};

}  // namespace

void TQuorlWindow::CmGameDetails() {
    if (GameStatus.Thinking) return;
    // A game without details is offered today and the players as they sit.
    const TGameDetails now = GameControl.Details();
    TGameDetails details = HasKnownDetails(now) ? now : GameControl.DefaultDetailsNow();
    for (;;) {
        TDialog dialog(this, IDD_GAMEDETAILS);
        for (const TDetailField& f : DETAIL_FIELDS)
            dialog.SetItemText(f.id, FieldText(details.*f.value));
        if (dialog.Execute() != IDOK) return;
        for (const TDetailField& f : DETAIL_FIELDS)
            details.*f.value = Trimmed(dialog.GetItemText(f.id));
        const std::string problem = DetailsProblem(details);
        if (problem.empty()) break;
        // Shown again with what was typed, so that nothing is lost.
        MessageBox(problem.c_str(), "Game Details", MB_OK | MB_ICONEXCLAMATION);
    }
    GameControl.SetDetails(details);
}

void TQuorlWindow::CmNewFromOpening() {
    if (GameStatus.Thinking) return;
    EndDrag();
    std::vector<TPdnGame> openings;
    std::string error;
    if (!LoadThreeMoveOpenings(openings, error)) {
        ShowNotice(error.c_str());
        return;
    }
    if (!CanClose()) return;
    std::vector<std::string> lines{"Random opening"};
    for (const TPdnGame& opening : openings) lines.push_back(OpeningLine(opening));
    const int pick =
        TChoiceDialog(this, "New from Opening",
                      "Choose a three-move opening by its number, or one at random:", lines)
            .Execute();
    if (pick < 0) return;
    const TPdnGame& chosen =
        openings[pick == 0 ? RandomOpening(openings.size()) : size_t(pick - 1)];
    const std::string text = OpeningText(chosen);
    if (!GameControl.NewGameFrom(chosen, text)) {
        ShowNotice(("The opening cannot be played: " + OpeningLine(chosen)).c_str());
        return;
    }
    AnalysisPane.Forget();
    Announce(text + "; " + TurnText(GameRecord, GameStatus.Turn));
}

void TQuorlWindow::CmViewAnalysis() {
    AnalysisPane.Show(!AnalysisPane.IsShown());
    AnalysisPane.PositionShown(GameStatus.Board, GameStatus.Turn);
}

void TQuorlWindow::CeViewAnalysis(TCommandEnabler& ce) {
    // The enablers run after every event and on the frame's timer: the databases' word follows
    // the position on the board, also after the computer's moves.
    AnalysisPane.PositionShown(GameStatus.Board, GameStatus.Turn);
    ce.Enable(true);
    ce.SetCheck(AnalysisPane.IsShown() ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CmHint() {
    if (GameStatus.Thinking || GameStatus.SetupMode) return;
    EndDrag();
    ForgetHint();
    ShowText("hint: searching...");
    StartHint();
}

void TQuorlWindow::CeHint(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking && !GameStatus.SetupMode);
}

void TQuorlWindow::AttachAnalysis(TTextPanel* panel) {
    AnalysisPane.Attach(panel);
    AnalysisPane.PositionShown(GameStatus.Board, GameStatus.Turn);
}

void TQuorlWindow::ReadAnalysis() {
    Announce(AnalysisPane.Speech());
}

// What the game shows.

void TQuorlWindow::ShowDetails() {
    ShowTitle();
}

void TQuorlWindow::ShowTitle() {
    TDecoratedFrame* frame = GetFrame();
    if (frame == nullptr) return;
    std::string title = frame->GetCaption();
    title = title.substr(0, title.find(TITLE_SEPARATOR));
    const TGameDetails details = GameControl.Details();
    const std::string players = PlayersText(details), occasion = OccasionText(details);
    if (!players.empty() || !occasion.empty())
        title += TITLE_SEPARATOR + players + (players.empty() || occasion.empty() ? "" : ", ") +
                 occasion;
    frame->SetCaption(title);
}

void TQuorlWindow::ShowSearchProgress(const TSearchProgress& progress) {
    // The search's own text in the status line, as it always was; its figures in the pane.
    if (StatusBar && progress.text != nullptr) StatusBar->SetText(progress.text);
    AnalysisPane.TakeProgress(progress);
}

void TQuorlWindow::ShowSearchDone(const TSearchResult& result, const TPosition& searched) {
    AnalysisPane.TakeResult(result, searched);
}

void TQuorlWindow::ShowHint(const int* move) {
    int copy[MOVE_BUFFER_LENGTH];
    CopyMove(copy, move);
    HintFrom = copy[0];
    HintTo = MoveDestination(copy);
    TClientDC dc(*this);
    DrawHintMark(dc);
    const std::string text = "hint: " + FullMoveText(copy);
    ShowText(text.c_str());
    Announce("hint: " + MoveSpoken(copy));
}

void TQuorlWindow::DrawHintMark(TDC& dc) {
    if (HintFrom == 0) return;
    Driver.DrawFrame(dc, HintFrom, HINT_COLOR);
    Driver.DrawFrame(dc, HintTo, HINT_COLOR);
}

void TQuorlWindow::ForgetHint() {
    if (HintFrom == 0) return;
    HintFrom = HintTo = 0;
    Invalidate(false);
}
