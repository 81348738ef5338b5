#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

#include "tictactoe/forms/form.h"
#include "tictactoe/forms/values.h"

namespace forms {

// Controls of one name told apart by an index from 0 up. Their events go to one handler,
// which receives the index of the control that raised it. The controls belong to their
// container widget, which deletes them.
template <class T>
class ControlArray {
  public:
    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    // Creates the control with the next index; container is the form unless given.
    T& Load(Form& form, QWidget* container = nullptr) {
        const Int16 index = static_cast<Int16>(items_.size());
        T* item = new T(form, container);
        item->OnClick([this, index] {
            if (click_) click_(index);
        });
        items_.push_back(item);
        return *item;
    }

    // An index outside the array stops the program with its message rather than touch
    // storage that is not there.
    T& operator()(int index) const {
        if (index < 0 || index >= Count())
            qFatal("control array index %d outside 0 to %d", index, Count() - 1);
        return *items_[static_cast<std::size_t>(index)];
    }
    int Count() const { return static_cast<int>(items_.size()); }

    void OnClick(std::function<void(Int16 index)> handler) { click_ = std::move(handler); }

  private:
    std::vector<T*> items_;
    std::function<void(Int16 index)> click_;
};

}  // namespace forms
