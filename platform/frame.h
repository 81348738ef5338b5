#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/commands.h"
#include "platform/gadgets.h"
#include "platform/resources.h"

class QAction;
class QMainWindow;
class QMenu;
class TFrameWidget;
class TModule;
class TPanel;
class TWindow;

// The decorated frame: a main window with a menu bar, a control bar at the top, the client
// window in the middle and a status bar at the bottom. It owns all of them.
//
// Commands from menu items, accelerators and toolbar buttons go to the client's response
// table. Before a command runs, its enabler is asked again: a disabled command is never
// dispatched, whatever sent it. The enablers set the state of every menu item and button of
// their command when a menu opens, after every event the frame handles, and on a short timer.
class TDecoratedFrame : public TGadgetHost {
  public:
    enum TLocation { Top, Bottom };

    TDecoratedFrame(TWindow* parent, const char* title, TWindow* client,
                    bool trackMenuSelection = false);
    virtual ~TDecoratedFrame();
    TDecoratedFrame(const TDecoratedFrame&) = delete;
    TDecoratedFrame& operator=(const TDecoratedFrame&) = delete;

    // By resource name; false, with a message on stderr, when the resource is missing.
    bool AssignMenu(const char* name);
    bool SetAcceleratorTable(const char* name);
    bool SetIcon(TModule* module, const char* name);
    bool SetIconSm(TModule* module, const char* name);

    // All take ownership. Panels stand right of the client, one below the other, in the
    // order inserted.
    void Insert(TControlBar& bar, TLocation location);
    void Insert(TStatusBar& bar, TLocation location);
    void Insert(TPanel& panel);

    TWindow* GetClientWindow() const { return client_; }
    TStatusBar* GetStatusBar() const { return statusBar_.get(); }
    TControlBar* GetControlBar() const { return controlBar_.get(); }
    std::string GetCaption() const;
    void SetCaption(const std::string& caption);

    // Sends a command as a menu item would; false when it was not dispatched (disabled or
    // handled by nobody).
    bool Dispatch(unsigned id);
    // What the command's enabler says now.
    bool IsCommandEnabled(unsigned id);
    // Runs every enabler and sets the menu items and buttons.
    void UpdateCommands();

    // Asked before the frame closes; asks the client.
    virtual bool CanClose();
    // Closes as the close box does: CanClose decides. True when the frame closed.
    bool CloseWindow();
    void Show();

    // The menu bar's popups and items as loaded, and the accelerators.
    const std::vector<TAccelerator>& GetAccelerators() const { return accelerators_; }
    // The menu text of a command without its mnemonic and shortcut text.
    std::string HintText(unsigned id) const override;
    QMainWindow* Widget() const override;

  private:
    friend class TFrameWidget;

    void AddCommandAction(unsigned id, QAction* action) override;
    bool Lookup(unsigned id, TCommandResponse& response);
    void BuildMenu(QMenu* menu, const std::vector<TMenuEntry>& items);
    bool CloseRequested();

    TFrameWidget* widget_;
    TWindow* client_;
    std::unique_ptr<TControlBar> controlBar_;
    std::unique_ptr<TStatusBar> statusBar_;
    std::vector<std::unique_ptr<TPanel>> panels_;
    std::vector<TMenuEntry> menu_;
    std::vector<TAccelerator> accelerators_;
    std::map<unsigned, std::vector<QAction*>> actions_;
    std::vector<QMenu*> menus_;  // the menu bar's popups
    bool trackMenuSelection_;
    bool closing_ = false;
};
