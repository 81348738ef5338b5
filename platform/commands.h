#pragma once

#include <cstddef>
#include <functional>

// Commands: every menu item, accelerator and toolbar button sends a command identifier. A
// window answers with a handler and, optionally, an enabler that decides whether the command
// is available now and whether it is checked (a checked toolbar button shows pressed). A
// command that no window handles is disabled; one without an enabler is always enabled.

class TCommandEnabler {
  public:
    enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };

    explicit TCommandEnabler(unsigned id) : id_(id) {}

    unsigned GetId() const { return id_; }
    void Enable(bool enable = true) { enabled_ = enable; }
    void SetCheck(int state) {
        check_ = state;
        checkSet_ = true;
    }

    bool IsEnabled() const { return enabled_; }
    bool CheckWasSet() const { return checkSet_; }
    int GetCheck() const { return check_; }

  private:
    unsigned id_;
    bool enabled_ = true;
    bool checkSet_ = false;
    int check_ = Unchecked;
};

// What a window's Find hands back for one command.
struct TCommandResponse {
    std::function<void()> Handler;
    std::function<void(TCommandEnabler&)> Enabler;  // empty: always enabled
};

// One row of a window's response table.
template <class T>
struct TResponseEntry {
    unsigned Id;
    void (T::*Handler)();
    void (T::*Enabler)(TCommandEnabler&);  // nullptr: always enabled
};

// Looks id up in a window's table and binds the row to the window.
template <class T, std::size_t N>
bool FindResponse(T* self, const TResponseEntry<T> (&table)[N], unsigned id,
                  TCommandResponse& response) {
    for (const TResponseEntry<T>& e : table) {
        if (e.Id != id) continue;
        const auto handler = e.Handler;
        response.Handler = [self, handler] { (self->*handler)(); };
        response.Enabler = nullptr;
        if (const auto enabler = e.Enabler)
            response.Enabler = [self, enabler](TCommandEnabler& ce) { (self->*enabler)(ce); };
        return true;
    }
    return false;
}
