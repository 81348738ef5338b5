#include "strong/accumulator_stack.h"

#include <new>

namespace strong {

AccumulatorStack::AccumulatorStack(int plies)
    : accumulators_(new (std::nothrow) Accumulator[size_t(plies)]),
      positions_(new (std::nothrow) Position[size_t(plies)]),
      made_(new (std::nothrow) bool[size_t(plies)][2]()),
      plies_(plies) {
    if (accumulators_ == nullptr || positions_ == nullptr || made_ == nullptr) {
        delete[] accumulators_;
        delete[] positions_;
        delete[] made_;
        accumulators_ = nullptr;
        positions_ = nullptr;
        made_ = nullptr;
        plies_ = 0;
    }
}

AccumulatorStack::~AccumulatorStack() {
    delete[] accumulators_;
    delete[] positions_;
    delete[] made_;
}

void AccumulatorStack::SetRoot(const Network& network, const Position& root) {
    network_ = &network;
    positions_[0] = root;
    network.Refresh(root, accumulators_[0]);
    made_[0][0] = made_[0][1] = true;
}

// Every ply above the nearest made one was pushed on this path (a push unmakes its ply), so
// the updates run down the path as it is now.
int AccumulatorStack::Evaluate(int ply) {
    const int view = positions_[ply].side;
    int made = ply;
    while (!made_[made][view]) made--;
    for (int i = made + 1; i <= ply; i++) {
        network_->Update(accumulators_[i - 1], positions_[i - 1], positions_[i], accumulators_[i],
                         view);
        made_[i][view] = true;
    }
    return network_->Evaluate(positions_[ply], accumulators_[ply]);
}

}  // namespace strong
