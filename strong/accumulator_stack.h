#pragma once

#include "strong/bitposition.h"
#include "strong/network.h"

// The network's accumulators along a search's path, one per ply, made lazily and a view at a
// time: a move only records the child, and an evaluation brings the view of its side to move
// up to date from the nearest ancestor whose view is made, so nodes cut off before they
// evaluate cost nothing, and a view no evaluation reads is never made. One per search thread.

namespace strong {

class AccumulatorStack {
  public:
    // Room for plies 0..plies-1, taken once here; Ok() tells whether it was had.
    explicit AccumulatorStack(int plies);
    ~AccumulatorStack();
    AccumulatorStack(const AccumulatorStack&) = delete;
    AccumulatorStack& operator=(const AccumulatorStack&) = delete;
    bool Ok() const { return accumulators_ != nullptr; }
    int Plies() const { return plies_; }

    // A new search of root with the network (loaded; it must outlive the search).
    void SetRoot(const Network& network, const Position& root);
    // child is the position at ply + 1, after a move of the one at ply (ply + 1 < Plies()).
    void Push(int ply, const Position& child) {
        positions_[ply + 1] = child;
        made_[ply + 1][0] = made_[ply + 1][1] = false;
    }
    // The score of the position at ply for its side to move, a man worth 100.
    int Evaluate(int ply);

  private:
    const Network* network_ = nullptr;
    Accumulator* accumulators_;
    Position* positions_;
    bool (*made_)[2];  // by ply and view
    int plies_;
};

}  // namespace strong
