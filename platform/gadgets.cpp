/*
 * Puts gadgets into a Qt toolbar and shows text and hints in a status bar. Both bars reach their
 * frame only through TGadgetHost, which supplies the parent window and, for the control bar, takes
 * button actions and gives hint texts. Status text is posted through the mailbox and may come from
 * another thread, so a set of live bars tells whether its target still exists. The hint and the
 * text are kept apart, and Refresh picks which one shows.
 */
#include "platform/gadgets.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSizePolicy>
#include <QStatusBar>
#include <QToolBar>
#include <set>

#include "platform/mailbox.h"
#include "platform/resources.h"

namespace {

// The status bars alive, on the window's thread: text from another thread may arrive late.
std::set<const TStatusBar*>& LiveStatusBars() {
    static std::set<const TStatusBar*> bars;
    return bars;
}

// Stands in for the frame of a bar made without one.
class TNoHost : public TGadgetHost {};

// One shared host with no window, no hints and no use for actions stands in for null, so the bars
// call their host without testing it.
TGadgetHost* HostOrNone(TGadgetHost* frame) {
    static TNoHost none;
    return frame ? frame : &none;
}

}  // namespace

QMainWindow* TGadgetHost::Widget() const {
    return nullptr;
}

void TGadgetHost::AddCommandAction(unsigned, QAction*) {}

std::string TGadgetHost::HintText(unsigned) const {
    return std::string();
}

TButtonGadget::TButtonGadget(int bitmapId, int commandId, TType type, bool enabled, TState state)
    : TGadget(commandId), bitmapId_(bitmapId), type_(type), enabled_(enabled), state_(state) {}

TControlBar::TControlBar(TGadgetHost* frame, TTileDirection direction, const TGadgetFont& font)
    : frame_(HostOrNone(frame)), bar_(new QToolBar(frame_->Widget())) {
    bar_->setOrientation(direction == Horizontal ? Qt::Horizontal : Qt::Vertical);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setIconSize(QSize(20, 20));
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QFont f = bar_->font();
    f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    bar_->setFont(f);
}

TControlBar::~TControlBar() {
    // Tested first because the frame's window, as the Qt parent, may have deleted the toolbar
    // already.
    if (bar_) delete bar_.data();
}

void TControlBar::Insert(TGadget& gadget) {
    // Ownership passes here, so the gadget must come from new and be inserted once.
    gadgets_.emplace_back(&gadget);
    if (gadget.IsSeparator()) {
        auto* gap = new QFrame;
        gap->setFixedWidth(static_cast<TSeparatorGadget&>(gadget).GetSize());
        gap->setObjectName("separator");
        bar_->addWidget(gap);
        return;
    }
    // Whatever is not a separator is taken for a button without a check, so no other kind of
    // gadget may be inserted.
    auto& button = static_cast<TButtonGadget&>(gadget);
    QAction* action = bar_->addAction(QIcon(resources::LoadBitmap(button.GetBitmapId())), "");
    action->setData(button.GetId());
    // Only a starting state: a host that runs enablers overrides it at its next update.
    action->setEnabled(button.InitiallyEnabled());
    if (button.InitialState() == TButtonGadget::Down) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    button.action_ = action;
    // From here the host enables, checks and triggers the button together with the menu items of
    // the same command.
    frame_->AddCommandAction(unsigned(button.GetId()), action);
    ApplyHints();
}

void TControlBar::SetHintMode(THintMode mode) {
    hintMode_ = mode;
    ApplyHints();
}

// Runs again after each insert, mode change or new menu, so it sets every text anew and clears
// those the mode does not want.
void TControlBar::ApplyHints() {
    for (const auto& g : gadgets_) {
        if (g->IsSeparator()) continue;
        QAction* action = static_cast<TButtonGadget&>(*g).Action();
        if (!action) continue;
        const QString hint = QString::fromStdString(frame_->HintText(unsigned(g->GetId())));
        // A button's tool tip falls back on its text, so without hints it has neither.
        action->setText(hintMode_ == NoHints ? QString() : hint);
        action->setToolTip(hintMode_ == EnterHints ? hint : QString());
        action->setStatusTip(hintMode_ == NoHints ? QString() : hint);
    }
}

TStatusBar::TStatusBar(TGadgetHost* frame, TGadget::TBorderStyle border)
    : bar_(new QStatusBar(HostOrNone(frame)->Widget())), text_(new QLabel(bar_)) {
    bar_->setSizeGripEnabled(true);
    switch (border) {
        case TGadget::Recessed:
            text_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            break;
        case TGadget::Raised:
            text_->setFrameStyle(QFrame::Panel | QFrame::Raised);
            break;
        case TGadget::Plain:
            text_->setFrameStyle(QFrame::Box | QFrame::Plain);
            break;
        case TGadget::None:
            text_->setFrameStyle(QFrame::NoFrame);
            break;
    }
    text_->setTextFormat(Qt::PlainText);
    // A long text is cut at the field's end; it never widens the window (a resize in the middle
    // of a move repaints the board under the animation).
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setMinimumWidth(0);
    bar_->addWidget(text_, 1);
    mailbox::Start();
    LiveStatusBars().insert(this);
}

TStatusBar::~TStatusBar() {
    // Out of the set before anything is torn down, so a text posted earlier finds the bar gone.
    LiveStatusBars().erase(this);
    if (bar_) delete bar_.data();
}

void TStatusBar::SetText(const char* text) {
    // Copied now, because the caller's buffer may be gone when the posted function runs. Null
    // gives an empty text.
    const std::string value = text ? text : "";
    const TStatusBar* self = this;
    mailbox::Post([self, value] {
        // The bar may have been deleted since the post. The pointer is only compared here and is
        // not followed until the set confirms it.
        if (LiveStatusBars().count(self) == 0) return;
        TStatusBar* bar = const_cast<TStatusBar*>(self);
        bar->shown_ = value;
        bar->Refresh();
    });
}

// Gives the text last delivered, even while a hint covers it; one still waiting in the mailbox is
// not seen yet.
std::string TStatusBar::GetText() const {
    return bar_ ? shown_ : "";
}

// With the text "Ready", the hint "Save" shows "Save", and an empty hint brings "Ready" back. A
// text that arrives meanwhile is stored and appears when the hint ends.
void TStatusBar::ShowHint(const std::string& hint) {
    hint_ = hint;
    Refresh();
}

void TStatusBar::Refresh() {
    if (bar_) text_->setText(QString::fromStdString(hint_.empty() ? shown_ : hint_));
}
