// The analysis pane: the search's reports in words, beside the board.
#include "gui/analysis_pane.h"

#include "core/position.h"
#include "egdb/probe.h"
#include "platform/mailbox.h"
#include "platform/text_panel.h"

// Carries analysis from the searching thread to a text panel on the window's thread. Reports
// change pending_ under the mutex and post a delivery, which copies pending_ to shown_ and redraws
// the panel from that copy. The databases' word takes a shorter way, as it is looked up on the
// window's thread and written to both copies.
TAnalysisPane AnalysisPane;

namespace {

// How many pieces are on the board.
int PieceCount(const int* board) {
    int n = 0;
    for (int s = 10; s <= 44; s++) n += IsPiece(board[s]) ? 1 : 0;
    return n;
}

// The classic engine's line holds its move only until the rest is read from its table; the
// copy is the searching thread's, one search at a time.
TSearchResult completed;

}  // namespace

void TAnalysisPane::Attach(TTextPanel* panel) {
    panel_ = panel;
    // Makes the next PositionShown ask the databases again, even for the same position.
    probedValid_ = false;
    if (panel_ == nullptr) return;
    panel_->Show(false);
    Refresh();
}

bool TAnalysisPane::IsShown() const {
    return panel_ != nullptr && panel_->IsShown();
}

void TAnalysisPane::Show(bool shown) {
    if (panel_ == nullptr) return;
    panel_->Show(shown);
    Refresh();
}

void TAnalysisPane::BeginSearch(TPlayer mover, bool hint, int playMode) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The databases' word belongs to the board and not to the search, so it survives the
        // reset.
        const std::string database = pending_.database;
        pending_ = TAnalysis{};
        pending_.searching = true;
        pending_.hint = hint;
        pending_.mover = mover;
        pending_.viewer = AnalysisViewer(mover, hint, playMode);
        pending_.database = database;
    }
    // Called after the lock's block has closed: Post takes the same mutex, which is not recursive.
    Post();
}

void TAnalysisPane::TakeProgress(const TSearchProgress& progress) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ::TakeProgress(pending_, progress);
    }
    Post();
}

void TAnalysisPane::TakeResult(const TSearchResult& result, const TPosition& searched) {
    const TSearchResult* whole = &result;
    // Only a searched line of a single move needs completing. This happens on a copy, since the
    // result is const, and before locking, so that the window's thread does not wait for it.
    if (result.hasMove && !result.onlyMove && result.lineLength == 1) {
        completed = result;
        CompleteLine(searched, completed, 12);
        whole = &completed;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ::TakeResult(pending_, *whole);
        pending_.searching = false;
    }
    Post();
}

void TAnalysisPane::PositionShown(const int* board, TPlayer turn) {
    // Asked often; the databases only when the position is another.
    bool same = probedValid_ && probedTurn_ == turn;
    for (int s = 0; same && s < BOARD_SIZE; s++) same = probed_[s] == board[s];
    if (same) return;
    CopyBoard(probed_, board);
    probedTurn_ = turn;
    probedValid_ = true;
    // Stays empty when the board has too many pieces, which clears the word on the previous
    // position.
    std::string database;
    if (EgdbPieces() > 0 && PieceCount(board) <= EgdbPieces()) {
        const TEgdbResult known = EgdbProbe(board, turn);
        database = DatabaseText(known.value, known.distance, turn);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both copies are written: shown_ for the redraw below, pending_ so that the next delivery
        // does not bring the old word back.
        pending_.database = database;
        shown_.database = database;
    }
    Refresh();
}

void TAnalysisPane::Forget() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string database = pending_.database;
        pending_ = TAnalysis{};
        pending_.database = database;
        // Copied at once without a delivery; one already posted finds the same cleared figures.
        shown_ = pending_;
    }
    Refresh();
}

TAnalysis TAnalysisPane::Shown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

std::string TAnalysisPane::Speech() const {
    return AnalysisSpeech(Shown());
}

void TAnalysisPane::Post() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One delivery on its way is enough: three reports before it runs cause one redraw, with
        // the latest figures.
        if (posted_) return;
        posted_ = true;
    }
    mailbox::Post([this] { Deliver(); });
}

void TAnalysisPane::Deliver() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_ = pending_;
        // Cleared under the same lock as the copy, so a report that comes later posts a new
        // delivery and is not lost.
        posted_ = false;
    }
    // Outside the lock, because Refresh locks again through Shown.
    Refresh();
}

void TAnalysisPane::Refresh() {
    // A hidden pane is filled when it is shown.
    if (!IsShown()) return;
    panel_->SetLines(AnalysisLines(Shown()));
}
