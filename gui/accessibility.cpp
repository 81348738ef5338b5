// The accessible board: Qt's table and cell interfaces over the board window.
#include "gui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <array>

#include "gui/board_speech.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "platform/mailbox.h"

namespace {

// Presents the board widget to screen readers as a table of 64 cells plus one notification child.
// Qt asks the factory for an interface, the factory answers for the widget that attaching has
// marked, and the table makes its children when they are first asked for. Names and focus are not
// stored in the children but read on request from the game status and the attached focus. Changes
// go out as events through one function, to the watcher and then to Qt. Attach before reporting
// changes: it sets the names that later ones are compared with.
const char BOARD_PROPERTY[] = "quorlBoard";
const char WATCHED_PROPERTY[] = "quorlFocusWatched";
const int CELLS = 64;
// The child after the cells that speaks the announcements.
const int ANNOUNCER = CELLS;

// Written on the window's thread alone, because AccessibleAnnounce reposts itself when called from
// another one. Both the board's description and the announcer's name read it.
std::string lastAnnouncement;
// An announcement is said once. When the board loses or regains the keyboard (a dialog or a
// menu opened and closed) it is no longer the board's description, so that a screen reader
// does not say it again with the board's name.
bool announcementSaid = false;
// The window's, while the board is attached to it.
const TBoardFocus* focus = nullptr;
TAccessibleEventWatcher watcher = nullptr;
// What each cell was last said to be, so that only changed names are told.
std::array<std::string, CELLS> toldNames;

// The playable square of a cell as drawn, or 0 for a light one.
int CellSquare(int index) {
    // Cells are numbered row by row from the top left as drawn: index 19 is row 2, column 3.
    return SquareOnScreen(index / 8, index % 8);
}

// The inverse of CellSquare for a playable square: row 2, column 3 gives 2 * 8 + 3 = 19.
int CellOf(int square) {
    return ScreenRow(square) * 8 + ScreenColumn(square);
}

std::string CellName(int index) {
    const int s = CellSquare(index);
    // A light cell has an empty name at all times, so the comparison with toldNames never reports
    // it as changed.
    if (s == 0) return "";
    return SquareName(GameStatus.Board, s, focus != nullptr && focus->KeyLifted == s);
}

// What a cell and the announcer share: a part of the board without children of its own.
class TBoardPart : public QAccessibleInterface {
  public:
    explicit TBoardPart(QWidget* board) : board_(board) {}

    bool isValid() const override { return board_ != nullptr; }
    // A part has no QObject of its own, so events name it by the board widget and a child index.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return board_ ? board_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Asks Qt for the widget's interface instead of keeping a pointer to it, so a part holds
    // nothing that could dangle when the table goes.
    QAccessibleInterface* parent() const override {
        return board_ ? QAccessible::queryAccessibleInterface(board_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

  protected:
    // Becomes null by itself when the widget is destroyed; the parts test it before use and then
    // answer with empty values.
    QPointer<QWidget> board_;
};

class TCellAccessible : public TBoardPart, public QAccessibleTableCellInterface {
  public:
    TCellAccessible(QWidget* board, int index) : TBoardPart(board), index_(index) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QString();
        return QString::fromStdString(CellName(index_));
    }
    QRect rect() const override {
        if (!board_) return QRect();
        const int S = Driver.SquareSize;
        // Worked out anew on each call, so it follows a resized board. With squares of 60 and the
        // origin at 10, 10, cell 19 starts at x = 10 + 3 * 60 = 190, y = 10 + 2 * 60 = 130, before
        // the step to screen coordinates.
        const QPoint topLeft(Driver.OriginX + (index_ % 8) * S, Driver.OriginY + (index_ / 8) * S);
        return QRect(board_->mapToGlobal(topLeft), QSize(S, S));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const int s = CellSquare(index_);
        if (s == 0) return state;
        state.focusable = true;
        // The cursor's cell counts as focused only while the widget itself has the keyboard;
        // otherwise two places could claim the focus at once.
        if (focus != nullptr && focus->KeyCursor == s) state.focused = board_ && board_->hasFocus();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the table cell part lies at another address than
        // the object, and a void pointer can't be adjusted afterwards.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return index_ % 8; }
    int rowIndex() const override { return index_ / 8; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    int index_;
};

// A notification that shows itself with each announcement: a screen reader speaks a
// notification as it appears, whatever has the focus.
class TAnnouncerAccessible : public TBoardPart {
  public:
    explicit TAnnouncerAccessible(QWidget* board) : TBoardPart(board) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QString();
        return QString::fromStdString(lastAnnouncement);
    }
    QRect rect() const override {
        return board_ ? QRect(board_->mapToGlobal(QPoint(0, 0)), board_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // Hidden again once the announcement counts as said, in step with the board's description,
        // which empties on the same flag.
        state.invisible = lastAnnouncement.empty() || announcementSaid;
        return state;
    }
};

class TBoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TBoardAccessible(QWidget* board) : QAccessibleWidget(board, QAccessible::Table) {
        // An id of 0 marks a child that has not been made yet.
        ids_.fill(0);
    }
    ~TBoardAccessible() override {
        // Registering handed the children to Qt's cache, so they are deleted through their ids and
        // not with delete. Children never asked for have nothing to release.
        for (QAccessible::Id id : ids_)
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("board");
        if (t == QAccessible::Description)
            return announcementSaid ? QString() : QString::fromStdString(lastAnnouncement);
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return CELLS + 1; }
    // Makes the child on first request and registers it; later calls find the same interface by
    // its id. Indexes 0 to 63 are cells and 64 is the announcer, hence the test against ANNOUNCER
    // and not childCount.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index > ANNOUNCER) return nullptr;
        if (ids_[index] == 0) {
            QAccessibleInterface* made =
                index == ANNOUNCER
                    ? static_cast<QAccessibleInterface*>(new TAnnouncerAccessible(widget()))
                    : new TCellAccessible(widget(), index);
            ids_[index] = QAccessible::registerAccessibleInterface(made);
        }
        return QAccessible::accessibleInterface(ids_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Looks only among children already made, since an interface handed in from this table
        // must be one of them; no child is created for the search.
        for (int i = 0; i <= ANNOUNCER; i++)
            if (ids_[i] != 0 && QAccessible::accessibleInterface(ids_[i]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The announcer is left out: its rectangle is the whole widget, so it would answer for
        // points that no cell covers.
        for (int i = 0; i < CELLS; i++)
            if (QAccessibleInterface* cell = child(i); cell->rect().contains(x, y)) return cell;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (focus == nullptr || !widget()->hasFocus()) return nullptr;
        return child(CellOf(focus->KeyCursor));
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // The column needs its own test: row 0, column 8 would otherwise give index 8, the first
        // cell of the next row.
        if (row < 0 || row >= 8 || column < 0 || column >= 8) return nullptr;
        return child(row * 8 + column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return 8; }
    int rowCount() const override { return 8; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    // Mutable because child() is const in Qt's interface, yet fills this in as children are made.
    mutable std::array<QAccessible::Id, CELLS + 1> ids_;
};

// Sees the board's focus come and go.
class TFocusWatch : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            announcementSaid = true;
        // False lets the event go on to the widget; the filter only takes note of it.
        return false;
    }
};

QAccessibleInterface* BoardFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning nullptr leaves other objects to Qt's remaining factories. The property must
    // therefore be set before Qt first asks about the board, or a plain widget interface is made
    // for it.
    if (widget == nullptr || !widget->property(BOARD_PROPERTY).toBool()) return nullptr;
    return new TBoardAccessible(widget);
}

void Tell(QAccessibleEvent& event) {
    // The watcher comes first and does not depend on whether Qt passes the event on.
    if (watcher) watcher(&event);
    QAccessible::updateAccessibility(&event);
}

// The index is a child index of the table, so ANNOUNCER is as valid here as a cell.
void TellCell(QWidget* board, int index, QAccessible::Event type) {
    QAccessibleEvent event(board, type);
    event.setChild(index);
    Tell(event);
}

}  // namespace

void AttachAccessibleBoard(const TBoardFocus& board) {
    // A static initialiser runs once per process, so attaching again does not install the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(BoardFactory);
        return true;
    }();
    (void)installed;
    // Keeps the address, not a copy: cursor moves are seen without another call, but the structure
    // must outlive the attachment.
    focus = &board;
    QWidget* widget = board.BoardWidget;
    widget->setProperty(BOARD_PROPERTY, true);
    widget->setAccessibleName(QStringLiteral("board"));
    // The property remembers the filter on the widget itself, so attaching the same widget again
    // adds no second one. The widget is the filter's parent and deletes it.
    if (!widget->property(WATCHED_PROPERTY).toBool()) {
        widget->installEventFilter(new TFocusWatch(widget));
        widget->setProperty(WATCHED_PROPERTY, true);
    }
    // Takes the present names as told, so that the next change reports differences only. It has to
    // follow the setting of focus, which CellName reads.
    for (int i = 0; i < CELLS; i++) toldNames[i] = CellName(i);
}

void DetachAccessibleBoard(const TBoardFocus& board) {
    // A board that is detached after another was attached must not cut off the newer one.
    if (focus == &board) focus = nullptr;
}

void AccessibleBoardChanged(const TBoardFocus& board) {
    QWidget* widget = board.BoardWidget;
    if (widget == nullptr) return;
    for (int i = 0; i < CELLS; i++) {
        std::string name = CellName(i);
        if (name == toldNames[i]) continue;
        toldNames[i] = std::move(name);
        TellCell(widget, i, QAccessible::NameChanged);
    }
}

void AccessibleCursorMoved(const TBoardFocus& board) {
    // Names go out before the focus, so that a reader arriving at the cell finds its name up to
    // date.
    AccessibleBoardChanged(board);
    QWidget* widget = board.BoardWidget;
    if (widget == nullptr || !widget->hasFocus()) return;
    TellCell(widget, CellOf(board.KeyCursor), QAccessible::Focus);
}

void AccessibleAnnounce(const TBoardFocus& board, const std::string& text) {
    // Accessibility events and the two announcement variables belong to the window's thread. The
    // posted call copies the text but not the board, and takes the direct path below when it runs.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The window may be gone by the time this is delivered.
        mailbox::Post([text] {
            if (focus) AccessibleAnnounce(*focus, text);
        });
        return;
    }
    // Both are set before any event is sent, since a listener may read the description or the
    // notification's state while handling it. They are set even without a widget, so
    // LastAnnouncement still answers.
    lastAnnouncement = text;
    announcementSaid = false;
    QWidget* widget = board.BoardWidget;
    if (widget == nullptr) return;
    QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
    Tell(event);
    TellCell(widget, ANNOUNCER, QAccessible::ObjectShow);
}

std::string LastAnnouncement() {
    return lastAnnouncement;
}

void WatchAccessibleEvents(TAccessibleEventWatcher newWatcher) {
    watcher = newWatcher;
}
