// quorl's settings between runs on the real window: written as it ends, taken back as it
// starts, a damaged file left aside, --reset-settings, and a start without a file as a fresh
// program's.
#include "gui/kept_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/analysis_pane.h"
#include "gui/command_ids.h"
#include "gui/settings.h"
#include "platform/frame_size.h"
#include "platform/panels.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

class KeptSettingsTest : public QuorlTest {
  protected:
    // quorl begun again as the program begins: the settings read from the arguments and the
    // file, then the window built. What could not be read is returned.
    std::vector<std::string> Restart(std::vector<std::string> args = {}) {
        app.reset();
        ResetGameStatus();
        args.insert(args.begin(), "quorl");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        argc = int(args.size());
        const std::vector<std::string> problems = ReadProgramSettings(argc, argv.data());
        left.assign(argv.begin(), argv.begin() + argc);
        app = std::make_unique<TQuorlApp>();
        app->Start();
        EXPECT_TRUE(ServeUntil([] { return Driver.SquareSize > 0; }));
        return problems;
    }
    void WriteSettings(const std::string& text) {
        fs::create_directories(fs::path(config.SettingsFile()).parent_path());
        std::ofstream(config.SettingsFile(), std::ios::binary) << text;
    }
    // The program's defaults, as a fresh start has them.
    void ExpectFreshStart() {
        EXPECT_EQ(GameStatus.Level, 2);
        EXPECT_EQ(GameStatus.LevelTime, 2);
        EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
        EXPECT_TRUE(GameStatus.SoundOn);
        EXPECT_FALSE(GameStatus.InvertBoard);
        EXPECT_FALSE(GameStatus.StrongEngine);
        ASSERT_NE(Window().MoveList, nullptr);
        EXPECT_TRUE(Window().MoveList->IsShown());
        EXPECT_FALSE(Driver.ShowNumbers);
        EXPECT_TRUE(Window().ShowLastMove);
        EXPECT_FALSE(AnalysisPane.IsShown());
    }

    int argc = 0;
    std::vector<std::string> left;  // the arguments the program goes on with
};

TEST_F(KeptSettingsTest, WithoutAFileQuorlStartsAsAFreshProgramAndWritesNothingYet) {
    const TSize fresh = FrameSize(Frame());
    EXPECT_TRUE(Restart().empty());
    ExpectFreshStart();
    EXPECT_EQ(FrameSize(Frame()), fresh);
    EXPECT_FALSE(fs::exists(config.SettingsFile()));
}

TEST_F(KeptSettingsTest, WhatTheUserChoseIsWrittenAsQuorlEndsAndTakenBackAsItStarts) {
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL5));
    ASSERT_TRUE(Frame().Dispatch(CM_MOVESTWOPLAYER));
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSSOUND));
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWMOVELIST));
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWSQUARENUMBERS));
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWLASTMOVE));
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWANALYSIS));
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSSTRONGENGINE));
    ASSERT_TRUE(GameStatus.StrongEngine);
    SetFrameSize(Frame(), TSize(730, 610));
    ASSERT_EQ(WriteProgramSettings(), "");
    const std::string text = ReadAll(config.SettingsFile());
    for (const char* line :
         {"level = 5\n", "play-mode = two-player\n", "sound = off\n", "invert-board = on\n",
          "move-list = off\n", "square-numbers = on\n", "last-move = off\n", "analysis = on\n",
          "engine = strong\n", "window-size = 730x610\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;

    EXPECT_TRUE(Restart().empty());
    EXPECT_EQ(GameStatus.Level, 5);
    EXPECT_EQ(GameStatus.LevelTime, 15);
    EXPECT_EQ(GameStatus.PlayMode, TwoPlayer);
    EXPECT_FALSE(GameStatus.SoundOn);
    EXPECT_TRUE(GameStatus.InvertBoard);
    EXPECT_FALSE(Window().MoveList->IsShown());
    EXPECT_TRUE(Driver.ShowNumbers);
    EXPECT_FALSE(Window().ShowLastMove);
    EXPECT_TRUE(AnalysisPane.IsShown());
    EXPECT_TRUE(GameStatus.StrongEngine);
    EXPECT_EQ(FrameSize(Frame()), TSize(730, 610));
    // Taken by that window only: one built afterwards starts as a fresh program.
    app.reset();
    ResetGameStatus();
    app = std::make_unique<TQuorlApp>();
    app->Start();
    ExpectFreshStart();
}

TEST_F(KeptSettingsTest, ADamagedFileIsLeftAsideWithAMessageAndQuorlStartsWithoutIt) {
    WriteSettings("level = 5\nsound = off\nwindow-size = huge\n");
    const std::vector<std::string> problems = Restart();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "settings file " + config.SettingsFile() +
                               ": line 3: window-size: 'huge' is not a width and height "
                               "(640x560), each from 100 to 20000; not used");
    ExpectFreshStart();
    // Written anew as the program ends, it is whole again.
    ASSERT_EQ(WriteProgramSettings(), "");
    EXPECT_TRUE(Restart().empty());
    ExpectFreshStart();
}

TEST_F(KeptSettingsTest, ResetSettingsForgetsThem) {
    WriteSettings("level = 5\nsound = off\n");
    EXPECT_TRUE(Restart({"--reset-settings", "game.qrl"}).empty());
    ExpectFreshStart();
    EXPECT_FALSE(fs::exists(config.SettingsFile()));
    // The option is the program's own: what follows it is left for the window.
    EXPECT_EQ(left, (std::vector<std::string>{"quorl", "game.qrl"}));
}

TEST_F(KeptSettingsTest, TheDatabasesFolderNamedOnceIsKeptWhereverQuorlStartsFrom) {
    const std::string folder = config.Folder() + "/egdb";
    fs::create_directories(folder);
    const fs::path before = fs::current_path();
    fs::current_path(config.Folder());
    Restart({"--egdb", "egdb"});
    fs::current_path(before);
    // The option stays for the databases, which take it out themselves.
    EXPECT_EQ(left, (std::vector<std::string>{"quorl", "--egdb", "egdb"}));
    ASSERT_EQ(WriteProgramSettings(), "");
    EXPECT_NE(ReadAll(config.SettingsFile()).find("egdb = " + folder + "\n"), std::string::npos);
    Restart();
    EXPECT_EQ(KeptEndgameFolder(), folder);
}

}  // namespace
