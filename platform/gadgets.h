#pragma once

#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMainWindow;

// What the bars need of the frame they sit on; the frame implements it. Bars come before the
// frame in the layer, so they know it only through this. The defaults are those of a bar
// without a frame: no window, no commands, no hints.
class TGadgetHost {
  public:
    // The window the bars' widgets belong to.
    virtual QMainWindow* Widget() const;
    // Takes a button's action into the frame's commands: a click dispatches the command, and
    // the command's enabler sets the action's state.
    virtual void AddCommandAction(unsigned id, QAction* action);
    // The hint shown for a command's button.
    virtual std::string HintText(unsigned id) const;

  protected:
    ~TGadgetHost() = default;
};

// A gadget of a control bar: a command button or a gap.
class TGadget {
  public:
    enum TBorderStyle { None, Plain, Raised, Recessed };

    virtual ~TGadget() = default;
    virtual bool IsSeparator() const = 0;
    int GetId() const { return id_; }

  protected:
    explicit TGadget(int id) : id_(id) {}

  private:
    int id_;
};

// A button with a bitmap glyph that sends its command. It starts as given; from then on the
// command's enabler decides whether it is enabled and whether it shows pressed.
class TButtonGadget : public TGadget {
  public:
    enum TType { Command, Exclusive, NonExclusive };
    enum TState { Up, Down, Indeterminate };

    TButtonGadget(int bitmapId, int commandId, TType type = Command, bool enabled = false,
                  TState state = Up);
    bool IsSeparator() const override { return false; }
    int GetBitmapId() const { return bitmapId_; }
    TType GetType() const { return type_; }
    bool InitiallyEnabled() const { return enabled_; }
    TState InitialState() const { return state_; }
    QAction* Action() const { return action_; }

  private:
    friend class TControlBar;
    int bitmapId_;
    TType type_;
    bool enabled_;
    TState state_;
    QAction* action_ = nullptr;  // made when the gadget is inserted
};

// A gap between buttons, of the given width in pixels.
class TSeparatorGadget : public TGadget {
  public:
    explicit TSeparatorGadget(int size = 6) : TGadget(0), size_(size) {}
    bool IsSeparator() const override { return true; }
    int GetSize() const { return size_; }

  private:
    int size_;
};

struct TGadgetFont {
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
};

// A bar of gadgets along the top of a frame.
class TControlBar {
  public:
    enum TTileDirection { Horizontal, Vertical };
    enum THintMode { NoHints, PressHints, EnterHints };

    TControlBar(TGadgetHost* frame, TTileDirection direction = Horizontal,
                const TGadgetFont& font = TGadgetFont());
    ~TControlBar();
    TControlBar(const TControlBar&) = delete;
    TControlBar& operator=(const TControlBar&) = delete;

    // Appends the gadget after the previous one and owns it.
    void Insert(TGadget& gadget);
    void SetHintMode(THintMode mode);
    THintMode GetHintMode() const { return hintMode_; }
    const std::vector<std::unique_ptr<TGadget>>& Gadgets() const { return gadgets_; }
    QToolBar* Widget() const { return bar_; }
    // Takes the hint texts from the frame again, as after a change of its menu.
    void ApplyHints();

  private:
    TGadgetHost* frame_;
    QPointer<QToolBar> bar_;
    std::vector<std::unique_ptr<TGadget>> gadgets_;
    THintMode hintMode_ = NoHints;
};

// The status bar at the bottom of a frame, with one text field.
class TStatusBar {
  public:
    TStatusBar(TGadgetHost* frame, TGadget::TBorderStyle border = TGadget::Recessed);
    ~TStatusBar();
    TStatusBar(const TStatusBar&) = delete;
    TStatusBar& operator=(const TStatusBar&) = delete;

    // From any thread: from another one the text is handed to the window's thread and shows
    // when that thread serves its messages.
    void SetText(const char* text);
    std::string GetText() const;  // the text set last (the window's thread)
    // A hint of a button or menu item takes the text's place in the same recessed field until
    // it ends with an empty hint; the text set meanwhile shows then (the window's thread).
    void ShowHint(const std::string& hint);
    std::string GetHint() const { return hint_; }
    QStatusBar* Widget() const { return bar_; }

  private:
    void Refresh();

    QPointer<QStatusBar> bar_;
    QLabel* text_ = nullptr;  // a child of bar_
    std::string shown_;
    std::string hint_;
};
