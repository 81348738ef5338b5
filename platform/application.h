#pragma once

#include <memory>

#include "platform/module.h"

class TDecoratedFrame;

// The application object: InitMainWindow builds the main window, Run shows it and serves the
// window's messages until the loop ends. The main window is owned and destroyed with it.
class TApplication : public TModule {
  public:
    explicit TApplication(const char* name = nullptr);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    virtual void InitMainWindow();

    // InitMainWindow, show the main window, run the message loop; its result.
    int Run();
    // The first half of Run, for tests: builds and shows the main window, no loop.
    void Start();
    // Serves the messages that are waiting, for at most the given time.
    static void PumpWaitingMessages(int maxMilliseconds = 0);

    void SetMainWindow(TDecoratedFrame* frame);  // takes ownership
    TDecoratedFrame* GetMainWindow() const { return mainWindow_.get(); }

  private:
    std::unique_ptr<TDecoratedFrame> mainWindow_;
    bool started_ = false;
};

TApplication* GetApplication();

// The platform's start-up: makes the Qt application and calls the program's entry with the
// arguments; returns its result. The program's main is only this call.
int StartProgram(int argc, char** argv, int (*entry)(int argc, char** argv));
