/*
 * Joins a TWindow to the screen through TWindowWidget, a Qt widget that points back to it. Qt's
 * size, mouse and key events become calls of the window's Ev members; drawing goes into a shared
 * back buffer, which paintEvent copies to the screen. Either side may go first: a widget deleted
 * by its Qt parent leaves the live set, and a window that is destroyed detaches and deletes its
 * widget. As widget_ is not cleared in the first case, ShowDrawn, SetFocus and the posted cursor
 * change ask IsLive before using it.
 */
#include "platform/window.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <set>

#include "platform/backbuffer.h"
#include "platform/mailbox.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace {

// IsLive only compares addresses with this set, so it can be asked about a widget that has already
// been deleted.
std::set<TWindowWidget*>& LiveWidgets() {
    static std::set<TWindowWidget*> widgets;
    return widgets;
}

// In a release event buttons() no longer holds the button that went up: letting go of the left
// button with Shift down gives MK_SHIFT (0x4), not 0x5.
unsigned ModKeys(const QMouseEvent* e) {
    unsigned keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

unsigned ModKeys(const QKeyEvent* e) {
    unsigned keys = 0;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    if (e->modifiers() & Qt::AltModifier) keys |= MK_ALT;
    return keys;
}

// The virtual key of a Qt key, 0 for one that only types a character.
unsigned VirtualKey(int key) {
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        // Return on the main block and Enter on the keypad arrive as the same virtual key.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        default:
            return 0;
    }
}

TPoint At(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return TPoint(p.x(), p.y());
}

}  // namespace

// The Qt side of a TWindow: forwards events to its owner and shows the back buffer.
class TWindowWidget : public QWidget {
  public:
    explicit TWindowWidget(TWindow* owner) : owner_(owner) {
        setMouseTracking(true);
        // The keyboard comes here by a click or Tab; the arrows stay here.
        setFocusPolicy(Qt::StrongFocus);
        // Tells Qt not to clear the background before a paint, which would flicker under the
        // buffer image drawn over it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The callback holds this, and the buffer can outlive the widget through other shared_ptr
        // holders. The destructor and Detach therefore both take it off again.
        owner_->buffer_->SetScreenUpdater([this] { update(); });
        LiveWidgets().insert(this);
    }
    ~TWindowWidget() override {
        LiveWidgets().erase(this);
        if (owner_) owner_->buffer_->SetScreenUpdater(nullptr);
    }
    // Called by ~TWindow before it deletes the widget. With owner_ null the event handlers return
    // at once and the destructor leaves the buffer alone.
    void Detach() {
        if (owner_) owner_->buffer_->SetScreenUpdater(nullptr);
        owner_ = nullptr;
    }
    static bool IsLive(TWindowWidget* w) { return LiveWidgets().count(w) != 0; }
    bool DrawnNotShown() const { return owner_ && owner_->buffer_->ScreenUpdatePending(); }

  protected:
    void resizeEvent(QResizeEvent*) override {
        if (!owner_) return;
        // The buffer is resized before EvSize runs, so a window that draws in its EvSize already
        // has the new area.
        owner_->buffer_->Resize(width(), height());
        owner_->EvSize(SIZE_RESTORED, TSize(width(), height()));
        Handled();
    }
    // Works in two steps: the window first repaints what is invalid in the buffer, then the buffer
    // is drawn on the widget. When Qt asks for a paint and nothing is invalid, Paint is not called
    // and the stored image is shown again.
    void paintEvent(QPaintEvent*) override {
        if (!owner_) return;
        const std::shared_ptr<TBackBuffer> buffer = owner_->buffer_;
        TRect rect;
        bool erase = false;
        if (buffer->TakeInvalid(rect, erase)) {
            TPaintDC dc(*owner_);
            owner_->Paint(dc, erase, rect);
        }
        buffer->ScreenShown();
        QPainter painter(this);
        buffer->Show([&](const QImage& image) { painter.drawImage(0, 0, image); });
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!owner_) return;
        if (e->button() == Qt::LeftButton) owner_->EvLButtonDown(ModKeys(e), At(e));
        if (e->button() == Qt::RightButton) owner_->EvRButtonDown(ModKeys(e), At(e));
        Handled();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!owner_) return;
        if (e->button() == Qt::LeftButton) owner_->EvLButtonUp(ModKeys(e), At(e));
        Handled();
    }
    // Qt sends this in place of the second press, so a left double click arrives as EvLButtonDown,
    // EvLButtonUp, EvLButtonDblClk, EvLButtonUp.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!owner_) return;
        if (e->button() == Qt::LeftButton) owner_->EvLButtonDblClk(ModKeys(e), At(e));
        if (e->button() == Qt::RightButton) owner_->EvRButtonDblClk(ModKeys(e), At(e));
        Handled();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!owner_) return;
        owner_->EvMouseMove(ModKeys(e), At(e));
        Handled();
    }

    // The virtual key is tried first, so Space, which is printable too, goes to EvKeyDown and not
    // to EvChar. A key that types "a" gives EvChar 97. Anything else is left to QWidget, which
    // lets the event pass on to the parent.
    void keyPressEvent(QKeyEvent* e) override {
        if (!owner_) return;
        const unsigned vk = VirtualKey(e->key());
        const QString text = e->text();
        if (vk != 0)
            owner_->EvKeyDown(vk, ModKeys(e));
        else if (text.size() == 1 && text[0].isPrint())
            owner_->EvChar(text[0].unicode(), ModKeys(e));
        else {
            QWidget::keyPressEvent(e);
            return;
        }
        Handled();
    }

  private:
    // Commands may have become available or not.
    void Handled() {
        if (owner_ && owner_->eventHandled_) owner_->eventHandled_();
    }

    TWindow* owner_;
};

// The buffer starts as a single white pixel, so there is something to draw on before the first
// resizeEvent brings the real size.
TWindow::TWindow(TWindow* parent, const char* title)
    : buffer_(std::make_shared<TBackBuffer>(1, 1, TColor::White)),
      widget_(nullptr),
      title_(title ? title : "") {
    mailbox::Start();
    widget_ = new TWindowWidget(this);
    // The parent widget will delete this one along with itself, which is why ~TWindow asks IsLive
    // before deleting.
    if (parent != nullptr) widget_->setParent(parent->Widget());
    if (!title_.empty()) widget_->setWindowTitle(QString::fromStdString(title_));
}

TWindow::~TWindow() {
    // Must happen here: in the base destructor Widget() is already the base version, which returns
    // nullptr, and the mouse grab could no longer be released.
    if (GetCapture() == this) ReleaseCapture();
    if (TWindowWidget::IsLive(widget_)) {
        widget_->Detach();
        delete widget_;
    }
}

TClientDC::TClientDC(TWindow& window) : TDC(window.BackBuffer()) {}

TPaintDC::TPaintDC(TWindow& window) : TDC(window.BackBuffer()) {}

QWidget* TWindow::Widget() const {
    return widget_;
}

void TWindow::Paint(TDC&, bool, TRect&) {}

void TWindow::EvSize(unsigned sizeType, const TSize& size) {
    if (sizeType == SIZE_RESTORED) ClientSize = size;
}

void TWindow::EvLButtonDown(unsigned, const TPoint&) {}
void TWindow::EvLButtonUp(unsigned, const TPoint&) {}
void TWindow::EvLButtonDblClk(unsigned, const TPoint&) {}
void TWindow::EvRButtonDown(unsigned, const TPoint&) {}
void TWindow::EvRButtonDblClk(unsigned, const TPoint&) {}
void TWindow::EvMouseMove(unsigned, const TPoint&) {}
void TWindow::EvKeyDown(unsigned, unsigned) {}
void TWindow::EvChar(unsigned, unsigned) {}

bool TWindow::CanClose() {
    return true;
}

bool TWindow::Find(unsigned, TCommandResponse&) {
    return false;
}

void TWindow::SetBkgndColor(TColor color) {
    buffer_->SetBackground(color);
}

TColor TWindow::GetBkgndColor() const {
    return buffer_->Background();
}

void TWindow::ShowDrawn() {
    // repaint runs paintEvent at once, where update would wait for the event loop; this is what
    // makes drawing visible before a Sleep.
    if (TWindowWidget::IsLive(widget_) && widget_->isVisible() && widget_->DrawnNotShown())
        widget_->repaint();
}

void TWindow::Invalidate(bool erase) {
    buffer_->Invalidate(nullptr, erase);
}

void TWindow::InvalidateRect(const TRect& rect, bool erase) {
    buffer_->Invalidate(&rect, erase);
}

bool TWindow::SetCursor(TModule* module, int id) {
    // Without a module only IDC_ARROW is accepted, with one only a known cursor resource. A
    // refused call leaves the cursor and GetCursorId as they were.
    if (module == nullptr ? id != IDC_ARROW : !resources::HasCursor(id)) return false;
    // Stored before the posted change runs, so GetCursorId can be ahead of the screen.
    cursorId_.store(id);
    // The lambda gets the widget pointer instead of this, because the window may be gone when it
    // runs; IsLive then stops it.
    TWindowWidget* widget = widget_;
    // Pictures are made on the window's thread only.
    auto show = [widget, module, id] {
        if (!TWindowWidget::IsLive(widget)) return;
        QPixmap picture;
        int hotX = 0, hotY = 0;
        if (module != nullptr && resources::LoadCursor(id, picture, hotX, hotY))
            widget->setCursor(QCursor(picture, hotX, hotY));
        else
            widget->setCursor(Qt::ArrowCursor);
    };
    mailbox::Post(show);
    return true;
}

int TWindow::GetCursorId() const {
    return cursorId_.load();
}

void TWindow::SetFocus() {
    if (TWindowWidget::IsLive(widget_)) widget_->setFocus(Qt::OtherFocusReason);
}

int TWindow::MessageBox(const char* text, const char* caption, unsigned type) {
    // The :: is needed, since the member of the same name hides the free function here.
    return ::MessageBox(this, text, caption, type);
}
