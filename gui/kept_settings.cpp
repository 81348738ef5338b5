// quorl's own settings: which of the program's choices are kept, and when they are read and
// written.
#include "gui/kept_settings.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/search.h"
#include "engine/searcher.h"
#include "gui/analysis_pane.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/quorl_window.h"
#include "gui/settings.h"
#include "platform/application.h"
#include "platform/frame.h"
#include "platform/frame_size.h"
#include "platform/panels.h"

namespace {

// Read by the program and not yet taken by a window.
bool waiting = false;
// Named with --egdb this run, made absolute; else the one read from the file.
std::string egdbFolder;

TDecoratedFrame* Frame() {
    TApplication* app = GetApplication();
    return app ? app->GetMainWindow() : nullptr;
}

void KeepEverySetting(TSettings& settings) {
    settings.Keep(KeptNumber(
        "level", 0, LEVEL_COUNT - 1, [] { return GameStatus.Level; },
        [](int level) { GameControl.SetLevel(level); }));
    // Auto play is never where a program starts: it would move by itself.
    settings.Keep(KeptWord(
        "play-mode", {"normal", "two-player"},
        [] { return GameStatus.PlayMode == TwoPlayer ? 1 : 0; },
        [](int mode) { GameStatus.PlayMode = mode == 1 ? TwoPlayer : NormalPlay; }));
    settings.Keep(KeptSwitch(
        "sound", [] { return bool(GameStatus.SoundOn); },
        [](bool on) { GameStatus.SoundOn = on; }));
    settings.Keep(KeptSwitch(
        "invert-board", [] { return GameStatus.InvertBoard; },
        [](bool on) { GameStatus.InvertBoard = on; }));
    // The View popup's switches.
    settings.Keep(KeptSwitch(
        "move-list",
        [] {
            return MainWindowPtr && MainWindowPtr->MoveList && MainWindowPtr->MoveList->IsShown();
        },
        [](bool on) {
            if (MainWindowPtr && MainWindowPtr->MoveList) MainWindowPtr->MoveList->Show(on);
        }));
    settings.Keep(KeptSwitch(
        "square-numbers", [] { return Driver.ShowNumbers; },
        [](bool on) { Driver.ShowNumbers = on; }));
    settings.Keep(KeptSwitch(
        "last-move", [] { return MainWindowPtr && MainWindowPtr->ShowLastMove; },
        [](bool on) {
            if (MainWindowPtr) MainWindowPtr->ShowLastMove = on;
        }));
    settings.Keep(KeptSwitch(
        "analysis", [] { return AnalysisPane.IsShown(); }, [](bool on) { AnalysisPane.Show(on); }));
    // The strong engine only when its memory can be had, as Options, Strong engine asks.
    settings.Keep(KeptWord(
        "engine", {"classic", "strong"}, [] { return GameStatus.StrongEngine ? 1 : 0; },
        [](int strong) {
            GameStatus.StrongEngine = strong == 1 && PrepareEngine(TEngineKind::Strong);
        }));
    settings.Keep(KeptText(
        "egdb", [] { return egdbFolder; }, [](const std::string&) {}));
    settings.Keep(KeptSize(
        "window-size", 100, 20000,
        [] {
            const TDecoratedFrame* frame = Frame();
            const TSize size = frame ? FrameSize(*frame) : TSize();
            return std::pair<int, int>(size.cx, size.cy);
        },
        [](int width, int height) {
            if (TDecoratedFrame* frame = Frame()) SetFrameSize(*frame, TSize(width, height));
        }));
}

// The value after the first `option`, left in place; empty without one.
std::string OptionValue(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
    return "";
}

bool TakeFlag(int& argc, char** argv, const char* flag) {
    bool found = false;
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], flag) != 0) {
            i++;
            continue;
        }
        found = true;
        for (int j = i; j < argc; j++) argv[j] = argv[j + 1];
        argc--;
    }
    return found;
}

}  // namespace

TSettings& ProgramSettings() {
    static TSettings settings;
    static const bool kept = [] {
        KeepEverySetting(settings);
        return true;
    }();
    (void)kept;
    return settings;
}

std::vector<std::string> ReadProgramSettings(int& argc, char** argv) {
    TSettings& settings = ProgramSettings();
    waiting = true;
    std::vector<std::string> problems;
    const std::string path = TSettings::DefaultFile();
    std::string problem;
    if (TakeFlag(argc, argv, "--reset-settings")) {
        if (!path.empty() && !settings.Forget(path, problem))
            problems.push_back("settings file " + problem + "; not removed");
    } else if (!path.empty() && !settings.ReadFile(path, problem)) {
        problems.push_back("settings file " + path + ": " + problem + "; not used");
    }
    if (const std::string* kept = settings.Read("egdb")) egdbFolder = *kept;
    // A folder named now is kept in its place, wherever the program starts from next time.
    if (const std::string named = OptionValue(argc, argv, "--egdb"); !named.empty()) {
        char absolute[PATH_MAX];
        egdbFolder = ::realpath(named.c_str(), absolute) ? absolute : named;
    }
    return problems;
}

std::string KeptEndgameFolder() {
    const std::string* kept = ProgramSettings().Read("egdb");
    return kept ? *kept : "";
}

void ApplyProgramSettings() {
    if (!waiting) return;
    waiting = false;
    ProgramSettings().Apply();
}

std::string WriteProgramSettings() {
    const std::string path = TSettings::DefaultFile();
    if (path.empty()) return "";
    std::string problem;
    if (ProgramSettings().WriteFile(path, problem)) return "";
    return "settings not saved: " + problem;
}
