/*
 * Carries out message boxes, beeps, mouse capture, repainting, sleeping and quitting on top of Qt.
 * Boxes, beeps and quit requests go to the platform_testing hooks first, so they are recorded even
 * when there is no application object. What remains for Qt then goes through the mailbox: Call for
 * a box, whose answer is needed, and Post for a beep or a quit. The captured window and the set of
 * live windows are shared by the whole file without a lock, so they rely on use from one thread.
 */
#include "platform/system.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "platform/mailbox.h"
#include "platform/testing.h"

namespace {

// The cast also gives null for a plain QCoreApplication, so a console program counts as having no
// application and gets no widgets.
bool HaveApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

bool OnWindowThread() {
    return HaveApplication() && mailbox::OnWindowThread();
}

TSystemWindow* captured = nullptr;

// Built on first use, so a window constructed during static initialisation still finds the set
// ready.
std::set<TSystemWindow*>& LiveWindows() {
    static std::set<TSystemWindow*> windows;
    return windows;
}

// The answer when nobody can be asked: the most careful button the box offers.
int CarefulAnswer(unsigned type) {
    // The low four bits select the buttons: MB_TASKMODAL | MB_OKCANCEL is 0x2001, which leaves 1
    // and gives IDCANCEL.
    switch (type & 0xf) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

int ShowRealBox(QWidget* parent, const char* text, const char* caption, unsigned type) {
    // Declared before the box and so destroyed after it: focus goes back only once the box is
    // gone.
    const TModalFocus focus(parent);
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    box.setText(QString::fromUtf8(text ? text : ""));
    // The icon is compared as a whole digit, not bit by bit, because MB_ICONEXCLAMATION (0x30)
    // contains the bits of both MB_ICONHAND and MB_ICONQUESTION.
    switch (type & 0xf0) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    switch (type & 0xf) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    if (type & MB_TASKMODAL) box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return CarefulAnswer(type);  // closed without a button
    }
}

// Takes the answer from the first source that has one: an installed answerer, then CarefulAnswer
// if there is no application, then the real box.
int Box(TSystemWindow* owner, const char* text, const char* caption, unsigned type) {
    platform_testing::TShownBox shown{text ? text : "", caption ? caption : "", type,
                                      owner != nullptr};
    int answer = IDOK;
    if (platform_testing::hooks::AnswerBox(shown, answer)) return answer;
    if (!HaveApplication()) {
        std::fprintf(stderr, "%s: %s\n", shown.caption.c_str(), shown.text.c_str());
        return CarefulAnswer(type);
    }
    // Capturing by reference works because Call waits until show has run; with Post the locals
    // could be gone by then.
    auto show = [&] {
        QWidget* parent = owner && owner->Widget() ? owner->Widget()->window() : nullptr;
        answer = ShowRealBox(parent, text, caption, type);
    };
    mailbox::Call(show);
    return answer;
}

}  // namespace

// Without an owner the active window is noted here, before the dialog opens and becomes the active
// one itself.
TModalFocus::TModalFocus(QWidget* owner)
    : back_(owner ? owner->window() : QApplication::activeWindow()) {}

TModalFocus::~TModalFocus() {
    // The window may have gone while the dialog ran.
    if (back_ == nullptr || !QApplication::topLevelWidgets().contains(back_)) return;
    if (back_->isVisible()) back_->activateWindow();
}

TSystemWindow::TSystemWindow() {
    LiveWindows().insert(this);
}

TSystemWindow::~TSystemWindow() {
    // The window released its capture itself while it still had its widget.
    if (captured == this) captured = nullptr;
    LiveWindows().erase(this);
}

QWidget* TSystemWindow::Widget() const {
    return nullptr;
}

void TSystemWindow::Invalidate(bool) {}
void TSystemWindow::InvalidateRect(const TRect&, bool) {}
void TSystemWindow::ShowDrawn() {}

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
    return Box(nullptr, text, caption, style);
}

int MessageBox(TSystemWindow* owner, const char* text, const char* caption, unsigned type) {
    return Box(owner, text, caption, type);
}

void MessageBeep(unsigned type) {
    // Only the record keeps the type; QApplication::beep takes no argument, so the sound is the
    // same for each style.
    platform_testing::hooks::RecordBeep(type);
    if (!HaveApplication()) return;
    mailbox::Post([] { QApplication::beep(); });
}

void Sleep(unsigned milliseconds) {
    // Done before sleeping, since a blocked thread handles no paint events until it wakes.
    if (OnWindowThread()) ShowDrawnWindows();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetCapture(TSystemWindow& window) {
    // The previous holder gives up its widget's grab before captured is overwritten, because
    // ReleaseCapture finds the widget through captured.
    if (captured != nullptr && captured != &window) ReleaseCapture();
    captured = &window;
    // The window counts as the holder even if this step is skipped; Qt can grab the mouse only for
    // a visible widget.
    if (QWidget* w = window.Widget(); w && w->isVisible()) w->grabMouse();
}

void ReleaseCapture() {
    if (captured == nullptr) return;
    if (QWidget* w = captured->Widget()) w->releaseMouse();
    captured = nullptr;
}

TSystemWindow* GetCapture() {
    return captured;
}

void InvalidateRect(TSystemWindow& window, const TRect* rect, bool erase) {
    if (rect)
        window.InvalidateRect(*rect, erase);
    else
        window.Invalidate(erase);
}

void ShowDrawnWindows() {
    if (!mailbox::OnWindowThread()) return;
    // Copy: a paint may create or destroy windows.
    const std::set<TSystemWindow*> windows = LiveWindows();
    // Membership is tested again before each call, since painting an earlier window may have
    // destroyed this one. Windows created meanwhile are not visited.
    for (TSystemWindow* w : windows)
        if (LiveWindows().count(w) != 0) w->ShowDrawn();
}

void PostQuitMessage(int exitCode) {
    platform_testing::hooks::RecordQuit(exitCode);
    if (QCoreApplication::instance() == nullptr) return;
    // Posted, as a message would be: the loop ends when it gets there, also a loop that
    // only starts later.
    mailbox::Post([exitCode] {
        // QCoreApplication::exit does nothing without a running loop, so a direct call here could
        // be lost; the queued one waits for the loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
            Qt::QueuedConnection);
    });
}
