#pragma once

#include <mutex>
#include <string>

#include "gui/analysis.h"

class TTextPanel;

// The analysis beside the board: what the running search reports, handed from the thinking
// thread to the window's, and what the databases say of the position shown. Hidden until
// the View popup shows it. One instance, AnalysisPane.
class TAnalysisPane {
  public:
    // The panel it fills, given by the frame's maker; nullptr when the frame goes.
    void Attach(TTextPanel* panel);
    bool IsShown() const;
    void Show(bool shown);

    // From the thread that searches: a search of mover's move begins, a report comes, the
    // search ends with its result. Each reaches the panel on the window's thread; reports
    // that come faster than it draws are taken together.
    void BeginSearch(TPlayer mover, bool hint, int playMode);
    void TakeProgress(const TSearchProgress& progress);
    void TakeResult(const TSearchResult& result, const TPosition& searched);

    // The position on the board changed (the window's thread): the databases' word anew.
    void PositionShown(const int* board, TPlayer turn);
    // A new game or position: the figures of the last search go.
    void Forget();

    // What the pane shows, and what the key that reads it says (the window's thread).
    TAnalysis Shown() const;
    std::string Speech() const;

  private:
    void Post();
    void Deliver();
    void Refresh();

    TTextPanel* panel_ = nullptr;
    // Written on the searching thread, taken to shown_ on the window's thread.
    mutable std::mutex mutex_;
    TAnalysis pending_;
    bool posted_ = false;
    TAnalysis shown_;
    // The position the databases were last asked about.
    int probed_[BOARD_SIZE] = {};
    TPlayer probedTurn_ = BLACK;
    bool probedValid_ = false;
};

extern TAnalysisPane AnalysisPane;
