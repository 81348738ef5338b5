#include "platform/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>

#include "platform/frame.h"
#include "platform/mailbox.h"

namespace {
TApplication* current = nullptr;
}

TApplication::TApplication(const char* name) : TModule(name) {
    if (current == nullptr) current = this;
    mailbox::Start();
}

TApplication::~TApplication() {
    mainWindow_.reset();
    if (current == this) current = nullptr;
}

void TApplication::InitMainWindow() {}

void TApplication::Start() {
    if (started_) return;
    started_ = true;
    InitMainWindow();
    if (mainWindow_) mainWindow_->Show();
}

int TApplication::Run() {
    Start();
    if (!mainWindow_) return 1;  // nothing to serve
    return QApplication::exec();
}

void TApplication::PumpWaitingMessages(int maxMilliseconds) {
    mailbox::Collect();
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMilliseconds);
}

void TApplication::SetMainWindow(TDecoratedFrame* frame) {
    mainWindow_.reset(frame);
}

TApplication* GetApplication() {
    return current;
}

int StartProgram(int argc, char** argv, int (*entry)(int argc, char** argv)) {
    // Qt keeps a reference to the count for the application's lifetime.
    static int count;
    count = argc;
    QApplication app(count, argv);
    // Qt has taken out the arguments it understands; the program sees the rest.
    return entry(count, argv);
}
