// The settings file: what is written is read back, a damaged file is left aside whole with the
// reason, names of other versions are kept, and where the file lives.
#include "gui/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/gui/scratch_config.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// Choices of a program, each kept by a setting of every kind.
struct TChoices {
    // The defaults lie inside the limits that KeepAll gives. The tests use them to tell an
    // untouched choice: a level that is still 2 after Apply means that no value reached it.
    bool sound = true;
    int level = 2;
    int mode = 0;
    std::string folder;
    int width = 600, height = 560;
};

// Each setting gets a getter, which Text() uses to write the present value, and a setter, which
// Apply() calls with the value read. The lambdas hold c by reference, so c must outlive the
// settings. That is why the tests declare the choices first.
void KeepAll(TSettings& settings, TChoices& c) {
    settings.Keep(KeptSwitch(
        "sound", [&c] { return c.sound; }, [&c](bool on) { c.sound = on; }));
    settings.Keep(KeptNumber(
        "level", 0, 7, [&c] { return c.level; }, [&c](int n) { c.level = n; }));
    // The number kept is the word's place in the list: mode 1 is written as "two-player", and
    // "normal" is read as 0. Changing the order of the words changes what a stored mode means.
    settings.Keep(KeptWord(
        "play-mode", {"normal", "two-player"}, [&c] { return c.mode; },
        [&c](int m) { c.mode = m; }));
    settings.Keep(KeptText(
        "egdb", [&c] { return c.folder; }, [&c](const std::string& f) { c.folder = f; }));
    // Two fields travel as one value, a width of 900 and a height of 700 being written as
    // "900x700". The limits hold for each side on its own.
    settings.Keep(KeptSize(
        "window-size", 100, 20000, [&c] { return std::pair<int, int>(c.width, c.height); },
        [&c](int w, int h) {
            c.width = w;
            c.height = h;
        }));
}

TEST(Settings, WhatIsWrittenIsReadBack) {
    TChoices before{false, 5, 1, "/data/egdb with spaces", 900, 700};
    TSettings written;
    KeepAll(written, before);
    const std::string text = written.Text();
    EXPECT_NE(text.find("level = 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("play-mode = two-player\n"), std::string::npos) << text;
    EXPECT_NE(text.find("window-size = 900x700\n"), std::string::npos) << text;

    // A second set of choices still at its defaults, with settings of its own, so the values
    // checked below can only have come through the text.
    TChoices after;
    TSettings read;
    KeepAll(read, after);
    std::string problem;
    ASSERT_TRUE(read.Read(text, problem)) << problem;
    // Nothing is taken before Apply.
    EXPECT_EQ(after.level, 2);
    read.Apply();
    EXPECT_EQ(after.sound, false);
    EXPECT_EQ(after.level, 5);
    EXPECT_EQ(after.mode, 1);
    EXPECT_EQ(after.folder, "/data/egdb with spaces");
    EXPECT_EQ(after.width, 900);
    EXPECT_EQ(after.height, 700);
    // Read with a name alone gives a pointer to the value's text as it stood in the file, and null
    // for a name that was not there.
    ASSERT_NE(read.Read("level"), nullptr);
    EXPECT_EQ(*read.Read("level"), "5");
    EXPECT_EQ(read.Read("colour"), nullptr);
}

TEST(Settings, CommentsBlankLinesSpacesAndLineEndsOfOtherSystemsAreRead) {
    TChoices c;
    TSettings settings;
    KeepAll(settings, c);
    std::string problem;
    // One text mixes the variants: CR LF and plain LF ends, an indented comment, a tab before a
    // name, '=' with and without spaces, and a last line without an end.
    ASSERT_TRUE(settings.Read(
        "# mine\r\n\r\n   level=7   \r\n\tsound =off\n  # more\nplay-mode = normal", problem))
        << problem;
    settings.Apply();
    EXPECT_EQ(c.level, 7);
    EXPECT_FALSE(c.sound);
    EXPECT_EQ(c.mode, 0);
}

TEST(Settings, ADamagedFileIsLeftAsideWholeWithWhereAndWhy) {
    const struct {
        const char* name;
        // A std::string, because one case holds a zero byte that would end a C string early. Its
        // length is therefore given: 10 bytes for the first line, then 3, the zero byte and 8
        // more, 22 in all.
        std::string text;
        const char* problem;
    } cases[] = {
        {"a level out of range", "sound = off\nlevel = 9\n",
         "line 2: level: '9' is not a number from 0 to 7"},
        {"a level in words", "level = two", "line 1: level: 'two' is not a number from 0 to 7"},
        {"a negative level", "level = -1", "line 1: level: '-1' is not a number from 0 to 7"},
        {"a switch neither on nor off", "sound = yes", "line 1: sound: 'yes' is not on or off"},
        {"a play mode not kept", "play-mode = auto",
         "line 1: play-mode: 'auto' is not one of normal, two-player"},
        {"a window too small", "window-size = 10x10",
         "line 1: window-size: '10x10' is not a width and height (640x560), each from 100 to "
         "20000"},
        {"a window without its height", "window-size = 640",
         "line 1: window-size: '640' is not a width and height"},
        {"a line without '='", "sound = on\nlevel 3\n", "line 2: no '=' after the name"},
        {"a name in capitals", "Level = 3", "line 1: 'Level' is not a setting's name"},
        {"no name", "= 3", "line 1: '' is not a setting's name"},
        {"a name given twice", "level = 3\nlevel = 4", "line 2: level is given twice"},
        {"bytes that are no text", std::string("level = 3\nsou\0nd = on\n", 22),
         "line 2: not text"},
        {"a control character",
         "level = \x01"
         "3",
         "line 1: not text"},
        {"a file far too large", std::string(70000, '#'), "larger than 64 KiB"},
    };
    // Choices and settings are made anew for each case, so a value wrongly taken in one cannot
    // hide or cause a failure in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChoices choices;
        TSettings settings;
        KeepAll(settings, choices);
        std::string problem;
        EXPECT_FALSE(settings.Read(c.text, problem));
        // Only the start of the message is compared, so a case may leave out the end, as the
        // window without its height does.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        // Nothing of it is taken, not even the lines before the damage.
        settings.Apply();
        // The first case shows why this matters: its "sound = off" is valid and stands before the
        // bad level, yet sound must still be on.
        EXPECT_TRUE(choices.sound);
        EXPECT_EQ(choices.level, 2);
        EXPECT_EQ(settings.Read("sound"), nullptr);
    }
}

TEST(Settings, NamesItDoesNotKeepAreWrittenBackAsRead) {
    TChoices c;
    TSettings settings;
    KeepAll(settings, c);
    std::string problem;
    // The first '=' parts name from value, so "future-thing = a = b" has the value "a = b" and
    // must come back with its second '='.
    ASSERT_TRUE(settings.Read("colour = green\nlevel = 4\nfuture-thing = a = b\n", problem));
    settings.Apply();
    // Changed after Apply, to show that a kept setting is written from its getter and not from the
    // text read: 6 must appear and the 4 must be gone.
    c.level = 6;
    const std::string text = settings.Text();
    EXPECT_NE(text.find("level = 6\n"), std::string::npos);
    EXPECT_EQ(text.find("level = 4"), std::string::npos);
    EXPECT_NE(text.find("colour = green\n"), std::string::npos);
    EXPECT_NE(text.find("future-thing = a = b\n"), std::string::npos);
    // An empty text is not written, nor a size not known (no window to measure).
    EXPECT_EQ(text.find("egdb"), std::string::npos);
    // The getter runs at each call of Text(), so a width of 0 counts at once, without keeping the
    // setting again.
    c.width = 0;
    EXPECT_EQ(settings.Text().find("window-size"), std::string::npos);
}

TEST(Settings, TheFileIsWrittenInItsOwnFoldersReadBackAndForgotten) {
    // Must stand before DefaultFile(), which looks up XDG_CONFIG_HOME: the scratch folder is put
    // there by this constructor.
    TScratchConfig config;
    const std::string path = TSettings::DefaultFile();
    EXPECT_EQ(path, config.SettingsFile());
    TChoices c;
    TSettings settings;
    KeepAll(settings, c);
    std::string problem;
    // No file yet: nothing to read, and no fault.
    EXPECT_TRUE(settings.ReadFile(path, problem)) << problem;

    c.level = 0;
    ASSERT_TRUE(settings.WriteFile(path, problem)) << problem;
    struct stat st;
    // The scratch folder starts without "quorl", so WriteFile has made it. Its mode must be 0700,
    // open to the owner alone.
    ASSERT_EQ(::stat((config.Folder() + "/quorl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(ReadAll(path).find("level = 0\n"), std::string::npos);

    TChoices again;
    TSettings reread;
    KeepAll(reread, again);
    ASSERT_TRUE(reread.ReadFile(path, problem)) << problem;
    reread.Apply();
    EXPECT_EQ(again.level, 0);

    // Forget removes the file and also drops the values read from it, so Read finds no level
    // afterwards. A second call has nothing to remove and still succeeds.
    EXPECT_TRUE(reread.Forget(path, problem)) << problem;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(reread.Read("level"), nullptr);
    EXPECT_TRUE(reread.Forget(path, problem));  // already gone
}

TEST(Settings, AFileThatCannotBeReadIsAProblemNotAnEmptyFile) {
    TScratchConfig config;
    TSettings settings;
    std::string problem;
    fs::create_directories(config.SettingsFile());  // a folder where the file should be
    // Unlike a missing file, which reads as nothing without a fault, something else at that path
    // must give false and a reason.
    EXPECT_FALSE(settings.ReadFile(config.SettingsFile(), problem));
    EXPECT_EQ(problem, "not a regular file");
    // Nor can it be written there: the folder stays.
    EXPECT_FALSE(settings.WriteFile(config.SettingsFile(), problem));
    EXPECT_TRUE(fs::is_directory(config.SettingsFile()));
}

TEST(Settings, TheFileIsInTheUsersConfigurationFolder) {
    TScratchConfig config;
    const char* home = getenv("HOME");
    // Copied before setenv, which may invalidate the text that getenv points to. Afterwards the
    // pointer serves only to tell whether HOME was set at all; if it was not, the unsetenv below
    // already leaves things as they were.
    const std::string oldHome = home ? home : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    EXPECT_EQ(TSettings::DefaultFile(), "/elsewhere/config/quorl/settings");
    // Relative or empty, it is not used.
    setenv("XDG_CONFIG_HOME", "config", 1);
    EXPECT_EQ(TSettings::DefaultFile(), "/home/someone/.config/quorl/settings");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(TSettings::DefaultFile(), "/home/someone/.config/quorl/settings");
    unsetenv("HOME");
    // XDG_CONFIG_HOME is still empty here and HOME is gone, so there is no folder to build a path
    // from and the answer is an empty path.
    EXPECT_EQ(TSettings::DefaultFile(), "");
    if (home) setenv("HOME", oldHome.c_str(), 1);
}

TEST(Settings, ASettingKeptAgainTakesThePlaceOfTheFirst) {
    int first = 0, second = 0;
    TSettings settings;
    settings.Keep(KeptNumber(
        "level", 0, 7, [] { return 1; }, [&first](int n) { first = n; }));
    settings.Keep(KeptNumber(
        "level", 0, 7, [] { return 2; }, [&second](int n) { second = n; }));
    // The second Keep replaces the entry of the same name instead of adding one. Apply therefore
    // calls the second setter with 3 and leaves the first variable at 0.
    ASSERT_EQ(settings.Kept().size(), 1u);
    std::string problem;
    ASSERT_TRUE(settings.Read("level = 3", problem));
    settings.Apply();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
}

}  // namespace
