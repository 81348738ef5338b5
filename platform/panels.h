#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QDockWidget;
class QListWidget;
class QWidget;
class TGadgetHost;
class TChoiceList;

// A panel beside the client window, on its right: a titled part of the frame that the program
// shows and hides; the user can neither move nor close it. Panels stand one below the other.
// The frame that inserts it owns it.
class TPanel {
  public:
    TPanel(TGadgetHost* frame, const char* title);
    virtual ~TPanel();
    TPanel(const TPanel&) = delete;
    TPanel& operator=(const TPanel&) = delete;

    void Show(bool shown);
    bool IsShown() const;
    std::string GetTitle() const;
    QDockWidget* Widget() const;

  protected:
    // The panel's inside; the panel owns it.
    void SetContent(QWidget* content);

  private:
    QPointer<QDockWidget> dock_;
    bool shown_ = true;
};

// One entry of a list panel: its text, what a screen reader says of it (empty: the text), and
// whether it takes a line of its own.
struct TListItem {
    std::string text;
    std::string spoken;
    bool wide = false;

    bool operator==(const TListItem&) const = default;
};

// A panel with a list to choose from: by a click, or by the arrows and Enter or Space. Narrow
// items stand two to a line, wide ones on a line of their own, and the arrows go through them
// in order. One item, the marked one, shows selected; only the program changes which, so the
// arrows move the focus alone until an item is chosen.
class TListPanel : public TPanel {
  public:
    TListPanel(TGadgetHost* frame, const char* title);

    // The items anew; nothing is redone when they are those shown.
    void SetItems(const std::vector<TListItem>& items);
    const std::vector<TListItem>& Items() const { return items_; }
    // Marks the item (-1: none), shows it, and puts the keyboard's place on it.
    void Mark(int index);
    int Marked() const { return marked_; }
    // The item the keyboard is on, -1 when none.
    int Current() const;
    // The list has the keyboard.
    bool HasFocus() const;
    QListWidget* List() const;

    // Called with the item chosen.
    std::function<void(int)> OnChoose;

  private:
    friend class TChoiceList;
    void Choose(int index);

    TChoiceList* list_;  // the content, a child of the panel
    std::vector<TListItem> items_;
    int marked_ = -1;
};
