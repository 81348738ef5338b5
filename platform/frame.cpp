/*
 * Runs the main window: it builds menus and shortcuts from resources, holds the client, bars and
 * panels, and carries commands between them. Menu items, shortcuts and toolbar buttons all end in
 * Dispatch, which looks the command up in the client, asks its enabler and runs its handler.
 * UpdateCommands carries state the other way, from the enablers to the Qt actions kept by command
 * id in actions_. Closing goes from the Qt widget through CloseRequested to CanClose, which asks
 * the client.
 */
#include "platform/frame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/gadgets.h"
#include "platform/menustyle.h"
#include "platform/panels.h"
#include "platform/window.h"

namespace {

// The enablers also run this often while the program is idle.
constexpr int kEnablerIntervalMs = 100;

// The tab ends the text, a single ampersand is dropped and a doubled one gives one. "&Save &&
// Exit\tCtrl+S" becomes "Save & Exit".
std::string MenuTextOnly(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c == '\t') break;
        if (c == '&') {
            // The index moves on to the second ampersand, so the loop does not take it for a
            // mnemonic mark.
            if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
            continue;
        }
        out += c;
    }
    return out;
}

// Searches depth first and returns the first match; a popup's own id never matches. The pointer
// leads into the given vector and is good only until that vector changes.
const TMenuEntry* FindEntry(const std::vector<TMenuEntry>& items, unsigned id) {
    for (const TMenuEntry& e : items) {
        if (e.kind == TMenuEntry::Item && unsigned(e.id) == id) return &e;
        if (e.kind == TMenuEntry::Popup)
            if (const TMenuEntry* found = FindEntry(e.items, id)) return found;
    }
    return nullptr;
}

// Walks up all the parents because an item of a submenu belongs to the submenu, and only through
// it to the menu asked about.
bool OwnedBy(const QObject* object, const QObject* owner) {
    for (const QObject* o = object; o != nullptr; o = o->parent())
        if (o == owner) return true;
    return false;
}

}  // namespace

// The Qt side of the frame: asks before closing.
class TFrameWidget : public QMainWindow {
  public:
    explicit TFrameWidget(TDecoratedFrame* owner) : owner_(owner) {}
    // From here on the widget no longer calls the frame: closes are accepted unasked and status
    // tips get Qt's own handling.
    void Detach() { owner_ = nullptr; }

  protected:
    // Hints go into the status bar's own field: the bar's message would hide that field.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::StatusTip && owner_ && owner_->GetStatusBar()) {
            // Qt sends an empty tip when the pointer leaves an item, which makes the status bar
            // show its own text again.
            owner_->GetStatusBar()->ShowHint(static_cast<QStatusTipEvent*>(e)->tip().toStdString());
            return true;
        }
        return QMainWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (owner_ && !owner_->CloseRequested())
            e->ignore();
        else
            e->accept();
    }

  private:
    TDecoratedFrame* owner_;
};

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title, TWindow* client,
                                 bool trackMenuSelection)
    : widget_(new TFrameWidget(this)), client_(client), trackMenuSelection_(trackMenuSelection) {
    // The window flag keeps the frame a window of its own; with a parent alone it would be
    // embedded in it.
    if (parent != nullptr) widget_->setParent(parent->Widget(), Qt::Window);
    widget_->setWindowTitle(QString::fromUtf8(title ? title : ""));
    if (client_) {
        client_->frame_ = this;
        // An event handled by the client can change what is allowed, so menus and buttons follow
        // at once and need not wait for the timer.
        client_->eventHandled_ = [this] { UpdateCommands(); };
        widget_->setCentralWidget(client_->Widget());
    }
    // A child of the widget, so it stops when the destructor deletes the widget and cannot call a
    // frame that is gone.
    auto* timer = new QTimer(widget_);
    QObject::connect(timer, &QTimer::timeout, [this] { UpdateCommands(); });
    timer->start(kEnablerIntervalMs);
}

TDecoratedFrame::~TDecoratedFrame() {
    // Comes first so that nothing below can lead to a close question in a frame half taken down.
    widget_->Detach();
    // The client first, while the frame it may still use exists; then the Qt widgets, which
    // take the bars' widgets with them; the bars' objects last.
    delete client_;
    client_ = nullptr;
    // The map holds plain pointers to actions that are deleted with the widget on the next line.
    actions_.clear();
    delete widget_;
    controlBar_.reset();
    statusBar_.reset();
    panels_.clear();
}

QMainWindow* TDecoratedFrame::Widget() const {
    return widget_;
}

std::string TDecoratedFrame::GetCaption() const {
    return widget_->windowTitle().toStdString();
}

void TDecoratedFrame::SetCaption(const std::string& caption) {
    widget_->setWindowTitle(QString::fromStdString(caption));
}

// The menu is loaded into a local first, so a missing resource leaves the old menu working. A
// second call replaces the whole menu bar.
bool TDecoratedFrame::AssignMenu(const char* name) {
    std::vector<TMenuEntry> bar;
    if (!resources::LoadMenu(name ? name : "", bar)) return false;
    menu_ = std::move(bar);
    QMenuBar* menuBar = widget_->menuBar();
    // A menu assigned before goes with its items.
    for (QMenu* old : menus_) {
        // These pointers must leave the map before the menu deletes its actions, or UpdateCommands
        // would use dead ones. Toolbar actions under the same id belong to the bar and stay.
        for (auto& [id, actions] : actions_)
            std::erase_if(actions, [old](QAction* a) { return OwnedBy(a, old); });
        delete old;
    }
    menus_.clear();
    menuBar->clear();
    for (const TMenuEntry& popup : menu_) {
        QMenu* menu = menuBar->addMenu(QString::fromStdString(popup.text));
        menu->menuAction()->setData(popup.id);
        menus_.push_back(menu);
        BuildMenu(menu, popup.items);
    }
    // Button hints are taken from the menu text, so a new menu changes them.
    if (controlBar_) controlBar_->ApplyHints();
    UpdateCommands();
    return true;
}

// Calls itself for submenus, so items at any depth are registered by their command id in the same
// map.
void TDecoratedFrame::BuildMenu(QMenu* menu, const std::vector<TMenuEntry>& items) {
    QObject::connect(menu, &QMenu::aboutToShow, [this] { UpdateCommands(); });
    menu->setStyle(TMenuStyle::Instance());
    QActionGroup* group = nullptr;  // of the radio items that follow each other
    for (const TMenuEntry& e : items) {
        // An entry that is not a radio item ends the run. Two radio items, a separator and two
        // more make two groups, each with its own checked item.
        if (!e.radio) group = nullptr;
        switch (e.kind) {
            case TMenuEntry::Separator:
                menu->addSeparator();
                break;
            case TMenuEntry::Popup: {
                QMenu* sub = menu->addMenu(QString::fromStdString(e.text));
                sub->menuAction()->setData(e.id);
                BuildMenu(sub, e.items);
                break;
            }
            case TMenuEntry::Item: {
                QAction* action = menu->addAction(QString::fromStdString(e.text));
                action->setData(e.id);
                if (e.radio) {
                    if (group == nullptr) group = new QActionGroup(menu);
                    action->setCheckable(true);
                    group->addAction(action);
                }
                // Qt delivers the tip to TFrameWidget::event, which passes it to the status bar.
                if (trackMenuSelection_)
                    action->setStatusTip(QString::fromStdString(MenuTextOnly(e.text)));
                AddCommandAction(unsigned(e.id), action);
                break;
            }
        }
    }
}

// Several actions can share an id, such as a menu item and its button. Qt emits triggered on
// activation but not on setChecked, so UpdateCommands can set checks without running commands.
void TDecoratedFrame::AddCommandAction(unsigned id, QAction* action) {
    actions_[id].push_back(action);
    QObject::connect(action, &QAction::triggered, [this, id] { Dispatch(id); });
}

bool TDecoratedFrame::SetAcceleratorTable(const char* name) {
    std::vector<TAccelerator> table;
    if (!resources::LoadAccelerators(name ? name : "", table)) return false;
    // The old shortcuts must go first: two on the same key are ambiguous to Qt, and neither would
    // be activated. A table that fails to load leaves them in place.
    for (QShortcut* old : widget_->findChildren<QShortcut*>()) delete old;
    accelerators_ = std::move(table);
    for (const TAccelerator& a : accelerators_) {
        Qt::KeyboardModifiers mods;
        if (a.ctrl) mods |= Qt::ControlModifier;
        if (a.shift) mods |= Qt::ShiftModifier;
        if (a.alt) mods |= Qt::AltModifier;
        auto* shortcut =
            new QShortcut(QKeySequence(QKeyCombination(mods, Qt::Key(a.key))), widget_);
        // The keys work whichever widget of the window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setProperty("command", a.command);
        const unsigned id = unsigned(a.command);
        QObject::connect(shortcut, &QShortcut::activated, [this, id] { Dispatch(id); });
    }
    return true;
}

bool TDecoratedFrame::SetIcon(TModule*, const char* name) {
    const QIcon icon = resources::LoadIcon(name ? name : "");
    if (icon.isNull()) return false;
    // One icon of several sizes serves as both the large and the small icon.
    QIcon merged = widget_->windowIcon();
    // Sizes are added to the icon already set, so SetIcon and SetIconSm can be called one after
    // the other and both leave their pixmaps.
    for (const QSize& size : icon.availableSizes()) merged.addPixmap(icon.pixmap(size));
    widget_->setWindowIcon(merged);
    return true;
}

bool TDecoratedFrame::SetIconSm(TModule* module, const char* name) {
    return SetIcon(module, name);
}

void TDecoratedFrame::Insert(TControlBar& bar, TLocation location) {
    controlBar_.reset(&bar);
    widget_->addToolBar(location == Top ? Qt::TopToolBarArea : Qt::BottomToolBarArea, bar.Widget());
    // The menu may have been assigned before the bar came; in the other order AssignMenu makes
    // this call.
    bar.ApplyHints();
    UpdateCommands();
}

void TDecoratedFrame::Insert(TStatusBar& bar, TLocation) {
    // A status bar always sits at the bottom.
    statusBar_.reset(&bar);
    widget_->setStatusBar(bar.Widget());
}

void TDecoratedFrame::Insert(TPanel& panel) {
    panels_.emplace_back(&panel);
    widget_->addDockWidget(Qt::RightDockWidgetArea, panel.Widget(), Qt::Vertical);
}

// Only commands that stand in the menu have a hint; for others it is empty.
std::string TDecoratedFrame::HintText(unsigned id) const {
    const TMenuEntry* e = FindEntry(menu_, id);
    return e ? MenuTextOnly(e->text) : std::string();
}

// A table entry without a handler counts as not found, so its items are greyed and Dispatch
// refuses it.
bool TDecoratedFrame::Lookup(unsigned id, TCommandResponse& response) {
    return client_ != nullptr && client_->Find(id, response) && response.Handler;
}

bool TDecoratedFrame::IsCommandEnabled(unsigned id) {
    TCommandResponse response;
    if (!Lookup(id, response)) return false;
    TCommandEnabler ce(id);
    if (response.Enabler) response.Enabler(ce);
    return ce.IsEnabled();
}

bool TDecoratedFrame::Dispatch(unsigned id) {
    TCommandResponse response;
    bool run = Lookup(id, response);
    // The state shown may be as old as the last timer tick, and a shortcut has no shown state at
    // all, so the enabler decides again here.
    if (run && response.Enabler) {
        TCommandEnabler ce(id);
        response.Enabler(ce);
        run = ce.IsEnabled();
    }
    // The handler must not delete the frame, since UpdateCommands uses it right after.
    if (run) response.Handler();
    UpdateCommands();
    return run;
}

// The enabler runs once for each id, and its answer goes to all the actions of that id. As this
// runs ten times a second, enablers should be quick and free of side effects.
void TDecoratedFrame::UpdateCommands() {
    for (auto& [id, actions] : actions_) {
        TCommandResponse response;
        TCommandEnabler ce(id);
        if (!Lookup(id, response))
            ce.Enable(false);
        else if (response.Enabler)
            response.Enabler(ce);
        for (QAction* a : actions) {
            // Written only on a difference, so a tick that changes nothing sets nothing on the
            // actions.
            if (a->isEnabled() != ce.IsEnabled()) a->setEnabled(ce.IsEnabled());
            // An action becomes checkable the first time its enabler sets a check; commands that
            // never do so stay plain. Any state other than Checked shows as unchecked.
            if (ce.CheckWasSet()) {
                if (!a->isCheckable()) a->setCheckable(true);
                const bool checked = ce.GetCheck() == TCommandEnabler::Checked;
                if (a->isChecked() != checked) a->setChecked(checked);
            }
        }
    }
}

bool TDecoratedFrame::CanClose() {
    return client_ == nullptr || client_->CanClose();
}

bool TDecoratedFrame::CloseRequested() {
    // A second request while the first is still being decided (the question is open, or the
    // close waits for a thread) is refused; the first one decides.
    if (closing_) return false;
    closing_ = true;
    const bool ok = CanClose();
    closing_ = false;
    return ok;
}

// Qt sends the widget a close event, so this takes the same path as the close box, and a refusal
// there gives false.
bool TDecoratedFrame::CloseWindow() {
    return widget_->close();
}

void TDecoratedFrame::Show() {
    // Qt sets this attribute on an explicit resize, so a size given before the first Show is kept.
    if (!widget_->testAttribute(Qt::WA_Resized)) {
        // The client keeps its size beside the panels shown.
        int beside = 0;
        // Panels stand one below the other, so the widest counts, not the sum. With panels 150 and
        // 200 wide and a separator of 6, the frame opens at 806 by 560.
        for (const auto& panel : panels_)
            if (panel->IsShown()) beside = std::max(beside, panel->Widget()->sizeHint().width());
        if (beside > 0)
            beside += widget_->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
        widget_->resize(600 + beside, 560);
    }
    widget_->show();
    // The client has the keyboard from the start.
    if (client_) client_->SetFocus();
    UpdateCommands();
}
