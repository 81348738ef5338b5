#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/commands.h"
#include "platform/dc.h"
#include "platform/geometry.h"
#include "platform/system.h"

class QWidget;
class TBackBuffer;
class TDecoratedFrame;
class TModule;
class TWindowWidget;

// Size types of EvSize; a child window only ever gets the restored one.
enum { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// Modifier keys and buttons held during a mouse event; MK_ALT only in a key event.
enum {
    MK_LBUTTON = 0x1,
    MK_RBUTTON = 0x2,
    MK_SHIFT = 0x4,
    MK_CONTROL = 0x8,
    MK_MBUTTON = 0x10,
    MK_ALT = 0x20,
};
// The system's standard arrow, for SetCursor without a module.
enum { IDC_ARROW = 32512 };
// Virtual keys of EvKeyDown; every other key that types a character comes to EvChar.
enum {
    VK_BACK = 0x08,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
};

// A window of the program: a client area with a back buffer it paints into, and events
// dispatched to virtual members. Commands reach it through Find, its response table.
class TWindow : public TSystemWindow {
  public:
    explicit TWindow(TWindow* parent = nullptr, const char* title = nullptr);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Events. The defaults do nothing, except EvSize, which records the new client size
    // for the restored size type.
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    virtual void EvSize(unsigned sizeType, const TSize& size);
    virtual void EvLButtonDown(unsigned modKeys, const TPoint& point);
    virtual void EvLButtonUp(unsigned modKeys, const TPoint& point);
    virtual void EvLButtonDblClk(unsigned modKeys, const TPoint& point);
    virtual void EvRButtonDown(unsigned modKeys, const TPoint& point);
    virtual void EvRButtonDblClk(unsigned modKeys, const TPoint& point);
    virtual void EvMouseMove(unsigned modKeys, const TPoint& point);
    // A key pressed while the window has the keyboard (modKeys: MK_SHIFT, MK_CONTROL,
    // MK_ALT): the virtual keys above, or the character a key types. The accelerators are
    // the frame's and never come here.
    virtual void EvKeyDown(unsigned key, unsigned modKeys);
    virtual void EvChar(unsigned ch, unsigned modKeys);
    // Asked before the frame closes; true lets it close.
    virtual bool CanClose();
    // The response table: a derived window searches its own rows, then calls this one, which
    // answers no command.
    virtual bool Find(unsigned id, TCommandResponse& response);

    void SetBkgndColor(TColor color);
    TColor GetBkgndColor() const;
    // Asks for a paint of all (or a part) of the client area; from any thread.
    void Invalidate(bool erase = true) override;
    void InvalidateRect(const TRect& rect, bool erase = true) override;
    void ShowDrawn() override;
    // The cursor over the client area: a cursor resource of the module, or with no module a
    // system cursor (IDC_ARROW). From any thread.
    bool SetCursor(TModule* module, int id);
    int GetCursorId() const;  // IDC_ARROW or the resource shown
    // A message box owned by this window.
    int MessageBox(const char* text, const char* caption, unsigned type);
    // Gives the window the keyboard; it keeps it across dialogs, which hand it back.
    void SetFocus();

    // The client size recorded by EvSize.
    TSize ClientSize;

    std::shared_ptr<TBackBuffer> BackBuffer() const { return buffer_; }
    QWidget* Widget() const override;
    TDecoratedFrame* GetFrame() const { return frame_; }

  private:
    friend class TDecoratedFrame;
    friend class TWindowWidget;

    std::shared_ptr<TBackBuffer> buffer_;
    TWindowWidget* widget_;
    TDecoratedFrame* frame_ = nullptr;
    // Set by the frame that holds this window: the commands may have changed after an event.
    // A callback, so that windows need not know the frame.
    std::function<void()> eventHandled_;
    std::string title_;
    std::atomic<int> cursorId_{IDC_ARROW};
};

// Draws on a window's client area; may be made on the thinking thread.
class TClientDC : public TDC {
  public:
    explicit TClientDC(TWindow& window);
};

// Handed to a window's Paint by the layer.
class TPaintDC : public TDC {
  public:
    explicit TPaintDC(TWindow& window);
};
