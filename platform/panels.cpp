/*
 * Docks titled panels on the right of a frame and fills one kind with a list the user chooses
 * from. A click or a key in the Qt list goes to the panel's Choose, which passes the row to
 * OnChoose; the bold, selected mark changes only when the program calls Mark. SetItems edits the
 * list in place, stores the new items, and then has the list size its entries from them, so the
 * widget's rows and items_ must agree by index whenever it returns.
 */
#include "platform/panels.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <algorithm>

#include "platform/gadgets.h"

namespace {

// A panel without a frame still has a window to belong to: none.
QMainWindow* HostWidget(TGadgetHost* frame) {
    return frame ? frame->Widget() : nullptr;
}

// Room around an item's text.
constexpr int kPadding = 6;

}  // namespace

// The Qt side of a list panel: the arrows move the focus from item to item in order, Enter and
// Space and a click choose, and the selection is the program's.
class TChoiceList : public QListWidget {
  public:
    // Runs while the owner is still being built, before its items_ exists, so the pointer is only
    // stored here and not followed.
    explicit TChoiceList(TListPanel* owner) : owner_(owner) {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setWordWrap(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A bar that comes and goes would change the width the items are laid out to.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QListWidget::clicked,
                [this](const QModelIndex& index) { owner_->Choose(index.row()); });
    }

    QSize sizeHint() const override {
        // Two moves of three squares to a line, with their number.
        const int text = fontMetrics().horizontalAdvance(QStringLiteral("00. 00x00x00"));
        // With a text 80 pixels wide, each column takes 80 + 12 = 92, so two take 184 before the
        // scroll bar and frame are added.
        return QSize(
            2 * (text + 2 * kPadding) + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            300);
    }

    // The size of every item for the width of the list.
    void FitItems() {
        // One pixel is left spare so that two halves fit on a line: a viewport of 201 gives 200,
        // and narrow items of 100. The floor of 40 keeps widths positive in a tiny window.
        const int width = std::max(viewport()->width() - 1, 40);
        const int lineHeight = fontMetrics().height() + kPadding;
        // SetItems changes the rows before it replaces items_, so the two lengths can differ for a
        // while; the shorter one bounds the loop.
        const int n = std::min(count(), int(owner_->items_.size()));
        for (int i = 0; i < n; i++)
            FitItem(item(i), owner_->items_[size_t(i)].wide, width, lineHeight);
    }

  protected:
    // Clicks and keys leave the selection as it is; Mark gets round this by going to the selection
    // model directly.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex&,
                                                         const QEvent*) const override {
        return QItemSelectionModel::NoUpdate;
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // With no current item the row counts as -1, so Down goes to 0, and Up reaches -2, which
        // the clamp below also turns into 0.
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        int to = row;
        switch (action) {
            case MoveUp:
            case MoveLeft:
            case MovePrevious:
                to = row - 1;
                break;
            case MoveDown:
            case MoveRight:
            case MoveNext:
                to = row + 1;
                break;
            case MoveHome:
                to = 0;
                break;
            case MoveEnd:
                to = count() - 1;
                break;
            default:
                return QListWidget::moveCursor(action, modifiers);
        }
        // Must come before the clamp, whose upper bound would be -1 for an empty list, below its
        // lower bound.
        if (count() == 0) return QModelIndex();
        return model()->index(std::clamp(to, 0, count() - 1), 0);
    }

    void keyPressEvent(QKeyEvent* e) override {
        // Enter on the numeric keypad carries the keypad modifier, so that one is ignored; with
        // Ctrl, Shift or Alt held the key goes to Qt.
        const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                      e->key() == Qt::Key_Space)) {
            if (currentIndex().isValid()) owner_->Choose(currentIndex().row());
            e->accept();
            return;
        }
        QListWidget::keyPressEvent(e);
    }

    void resizeEvent(QResizeEvent* e) override {
        QListWidget::resizeEvent(e);
        FitItems();
    }

  private:
    // Narrow items get half the width and one line. Wide ones get the height of their wrapped
    // text: at width 200 it is measured within 188, under a height limit too large to matter.
    void FitItem(QListWidgetItem* item, bool wide, int width, int lineHeight) {
        const int w = wide ? width : width / 2;
        int h = lineHeight;
        if (wide) {
            const QRect r = fontMetrics().boundingRect(QRect(0, 0, w - 2 * kPadding, 1 << 20),
                                                       Qt::TextWordWrap, item->text());
            h = std::max(h, r.height() + kPadding);
        }
        // Setting a size hint makes the list lay itself out again, so an unchanged size is left
        // alone.
        if (item->sizeHint() != QSize(w, h)) item->setSizeHint(QSize(w, h));
    }

    TListPanel* owner_;
};

TPanel::TPanel(TGadgetHost* frame, const char* title)
    : dock_(new QDockWidget(QString::fromUtf8(title ? title : ""), HostWidget(frame))) {
    dock_->setObjectName(QString::fromUtf8(title ? title : ""));
    dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock_->setAllowedAreas(Qt::RightDockWidgetArea);
}

TPanel::~TPanel() {
    // The dock is a child of the frame's window, which may have deleted it already; the QPointer
    // is then null and nothing is deleted twice.
    if (dock_) delete dock_.data();
}

void TPanel::Show(bool shown) {
    if (dock_) dock_->setVisible(shown);
}

QDockWidget* TPanel::Widget() const {
    return dock_;
}

bool TPanel::IsShown() const {
    // Asks for hidden rather than visible, so a panel that was shown counts as shown even while
    // its window is not on screen.
    return dock_ && !dock_->isHidden();
}

std::string TPanel::GetTitle() const {
    return dock_ ? dock_->windowTitle().toStdString() : "";
}

void TPanel::SetContent(QWidget* content) {
    dock_->setWidget(content);
}

// The list starts without a parent; SetContent hands it to the dock, which deletes it with itself.
TListPanel::TListPanel(TGadgetHost* frame, const char* title)
    : TPanel(frame, title), list_(new TChoiceList(this)) {
    list_->setAccessibleName(QString::fromUtf8(title ? title : ""));
    SetContent(list_);
}

QListWidget* TListPanel::List() const {
    return list_;
}

void TListPanel::SetItems(const std::vector<TListItem>& items) {
    if (items == items_) return;
    // Only what changed is redone, so that the list keeps its place.
    const size_t kept = std::min(items.size(), items_.size());
    // Going from 5 items to 7 compares the first 5 and appends 2; going to 3 compares 3 and
    // removes the last 2. Rows edited in place keep their font, so the mark stays with the
    // position, not the text.
    for (size_t i = 0; i < kept; i++) {
        if (items[i] == items_[i]) continue;
        QListWidgetItem* item = list_->item(int(i));
        item->setText(QString::fromStdString(items[i].text));
        item->setData(
            Qt::AccessibleTextRole,
            QString::fromStdString(items[i].spoken.empty() ? items[i].text : items[i].spoken));
    }
    while (list_->count() > int(items.size())) delete list_->takeItem(list_->count() - 1);
    for (size_t i = kept; i < items.size(); i++) {
        auto* item = new QListWidgetItem(QString::fromStdString(items[i].text));
        item->setData(
            Qt::AccessibleTextRole,
            QString::fromStdString(items[i].spoken.empty() ? items[i].text : items[i].spoken));
        list_->addItem(item);
    }
    // Has to precede FitItems, which reads each item's wide flag from here.
    items_ = items;
    if (marked_ >= list_->count()) marked_ = -1;
    list_->FitItems();
}

void TListPanel::Mark(int index) {
    if (index < -1 || index >= list_->count()) index = -1;
    if (marked_ >= 0 && marked_ < list_->count()) {
        QFont plain = list_->item(marked_)->font();
        plain.setBold(false);
        list_->item(marked_)->setFont(plain);
    }
    marked_ = index;
    QItemSelectionModel* selection = list_->selectionModel();
    // Clearing the selection leaves the current index alone, so the keyboard keeps its place when
    // nothing is marked.
    if (index < 0) {
        selection->clearSelection();
        return;
    }
    QListWidgetItem* item = list_->item(index);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    const QModelIndex at = list_->model()->index(index, 0);
    selection->select(at, QItemSelectionModel::ClearAndSelect);
    // The selection was set just above, so this moves only the keyboard's place.
    selection->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    list_->scrollToItem(item);
}

int TListPanel::Current() const {
    return list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
}

bool TListPanel::HasFocus() const {
    return list_->hasFocus();
}

// Does not mark the item: the selection stays put unless the handler calls Mark.
void TListPanel::Choose(int index) {
    if (index < 0 || index >= list_->count()) return;
    if (OnChoose) OnChoose(index);
}
