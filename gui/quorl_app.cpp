#include "gui/quorl_app.h"

#include <cstdio>

#include "engine/search.h"
#include "gui/command_ids.h"
#include "gui/databases.h"
#include "gui/kept_settings.h"
#include "gui/program_objects.h"
#include "gui/quorl_window.h"
#include "gui/thinking.h"
#include "platform/frame.h"
#include "platform/gadgets.h"
#include "platform/panels.h"
#include "platform/text_panel.h"

namespace {

// The toolbar from left to right; 0 is a separator.
constexpr int kToolbar[] = {
    CM_FILENEW,
    CM_FILEOPEN,
    CM_FILESAVE,
    0,
    CM_MOVESUNDO,
    CM_ACTIONFORCEMOVE,
    CM_ACTIONCOMPUTERGO,
    CM_MOVESREDO,
    0,
    CM_BOARDINVERTBOARD,
    0,
    CM_BOARDSETUP,
    CM_BOARDSTARTING,
    CM_BOARDCLEAR,
    CM_BOARDBTURN,
    CM_BOARDWTURN,
};

}  // namespace

TQuorlApp::~TQuorlApp() {
    // The thread may be waiting for the window's thread to run a task for it, so it has to finish
    // while the window still exists.
    WaitForThinkingThread();
    // The frame, which owns the status bar, goes with the base class.
    StatusBar = nullptr;
}

void TQuorlApp::InitMainWindow() {
    char title[64];
    std::snprintf(title, sizeof title, "Quorl 99 - %s", "Nov 10 1999");

    auto* client = new TQuorlWindow(nullptr);
    auto* frame = new TDecoratedFrame(nullptr, title, client, false);

    SetMainWindow(frame);
    GetMainWindow()->AssignMenu("COMMANDS");

    auto* controlBar =
        new TControlBar(frame, TControlBar::Horizontal, TGadgetFont{10, false, false});
    controlBar->SetHintMode(TControlBar::EnterHints);

    for (int id : kToolbar) {
        if (id == 0)
            controlBar->Insert(*new TSeparatorGadget(10));
        else
            controlBar->Insert(
                *new TButtonGadget(id, id, TButtonGadget::Command, false, TButtonGadget::Up));
    }

    frame->Insert(*controlBar, TDecoratedFrame::Top);

    frame->SetIconSm(this, "IDI_QUORL");
    frame->SetIcon(this, "IDI_QUORL");

    StatusBar = new TStatusBar(frame, TGadget::Recessed);
    frame->Insert(*StatusBar, TDecoratedFrame::Bottom);

    auto* moves = new TListPanel(frame, "Moves");
    frame->Insert(*moves);
    client->AttachMoveList(moves);
    auto* analysis = new TTextPanel(frame, "Analysis");
    frame->Insert(*analysis);
    client->AttachAnalysis(analysis);

    frame->SetAcceleratorTable("COMMANDS");
    // An earlier run's settings, before the frame is first shown.
    ApplyProgramSettings();
}

int OwlMain(int argc, char** argv) {
    const std::vector<std::string> unread = ReadProgramSettings(argc, argv);
    for (const std::string& problem : unread) std::fprintf(stderr, "quorl: %s\n", problem.c_str());
    for (const std::string& problem : OpenEndgameDatabases(argc, argv, KeptEndgameFolder()))
        std::fprintf(stderr, "quorl: %s\n", problem.c_str());
    // The strong engine plays with the shipped network; without it, by hand.
    if (const std::string problem = LoadShippedNetwork(); !problem.empty())
        std::fprintf(stderr, "quorl: %s\n", problem.c_str());
    TQuorlApp app;
    app.Start();
    // A settings file that could not be used is said where the user looks.
    if (!unread.empty() && MainWindowPtr != nullptr) {
        const std::string notice =
            "The settings of the last run cannot be used; quorl starts without them.\n" + unread[0];
        MainWindowPtr->ShowNotice(notice.c_str());
    }
    // quorl FILE: the game file or PDN file opens in the window that is already shown.
    if (argc > 1 && argv[1] != nullptr && MainWindowPtr != nullptr) {
        MainWindowPtr->FileData->FileName = argv[1];
        MainWindowPtr->OpenFile();
    }
    const int status = app.Run();
    if (const std::string problem = WriteProgramSettings(); !problem.empty())
        std::fprintf(stderr, "quorl: %s\n", problem.c_str());
    return status;
}
