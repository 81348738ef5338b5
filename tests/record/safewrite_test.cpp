/*
 * Exercises SafeWriteFile on real files: it must create or replace regular files, through symbolic
 * links if need be, and refuse other targets with an error while adding and removing no names.
 * Both tests walk a table of cases whose lambdas get the fixture itself and prepare its folder.
 * The loops call TearDown and SetUp by hand before a case, so nothing from one case reaches the
 * next.
 */
#include "record/safewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class SafeWrite : public ::testing::Test {
  public:
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() /
              ("safewrite_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The read-only case takes away the owner's write permission, without which remove_all
        // could not delete the entries. The folder must exist here, since permissions throws on a
        // missing path.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are in the file before the caller goes on.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        // A missing file reads as an empty string, so compare with non-empty contents to prove
        // that a file exists.
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        // The iterator leaves out "." and "..", so a name with a leading dot is a real entry.
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Follows symbolic links, and gives 0 when stat fails.
    mode_t Mode(const std::string& name) const {
        struct stat st;
        return ::stat(Path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    fs::path dir;
};

mode_t CurrentUmask() {
    // The mask can only be read by setting it, so it is 0 for a moment for the whole process; the
    // next call puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST_F(SafeWrite, WritesTheTargetsItMay) {
    struct Case {
        const char* name;
        std::function<void(SafeWrite&)> before;
        const char* target;                      // what is written to
        std::function<void(SafeWrite&)> checks;  // after a successful write of "new bytes"
    };
    const Case cases[] = {
        {"a new file", [](SafeWrite&) {}, "out.qrl",
         [](SafeWrite& t) {
             EXPECT_EQ(t.Read("out.qrl"), "new bytes");
             // With a umask of 022 this expects 0666 & ~022 = 0644.
             EXPECT_EQ(t.Mode("out.qrl"), 0666 & ~CurrentUmask());
         }},
        {"an existing file keeps its permission bits",
         [](SafeWrite& t) {
             t.Write("out.qrl", "old");
             ::chmod(t.Path("out.qrl").c_str(), 0640);
         },
         "out.qrl",
         [](SafeWrite& t) {
             EXPECT_EQ(t.Read("out.qrl"), "new bytes");
             EXPECT_EQ(t.Mode("out.qrl"), mode_t(0640));
         }},
        {"through a symbolic link, which stays",
         [](SafeWrite& t) {
             t.Write("real.qrl", "old");
             // The link text is relative, so it resolves against the link's own folder, not the
             // working directory.
             fs::create_symlink("real.qrl", t.Path("link.qrl"));
         },
         "link.qrl",
         [](SafeWrite& t) {
             // Renaming a new file onto the link's own path would fail here, as the link would be
             // gone.
             EXPECT_TRUE(fs::is_symlink(t.Path("link.qrl")));
             EXPECT_EQ(t.Read("real.qrl"), "new bytes");
         }},
        {"through a chain of links to a file not there yet",
         [](SafeWrite& t) {
             // The chain is first, second, made.qrl, and its last name does not exist before the
             // write.
             fs::create_symlink("second", t.Path("first"));
             fs::create_symlink("made.qrl", t.Path("second"));
         },
         "first",
         [](SafeWrite& t) {
             EXPECT_TRUE(fs::is_symlink(t.Path("first")));
             EXPECT_TRUE(fs::is_symlink(t.Path("second")));
             // symlink_status does not follow links, so made.qrl itself has to be the file.
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t.Path("made.qrl"))));
             EXPECT_EQ(t.Read("made.qrl"), "new bytes");
         }},
        {"a leftover file of the old temporary name is not ours",
         [](SafeWrite& t) { t.Write("out.qrl.part", "unrelated"); }, "out.qrl",
         [](SafeWrite& t) {
             EXPECT_EQ(t.Read("out.qrl"), "new bytes");
             EXPECT_EQ(t.Read("out.qrl.part"), "unrelated");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.before(*this);
        std::string error;
        // A failed write ends the whole test, because the checks that follow rely on the new
        // contents.
        ASSERT_TRUE(SafeWriteFile(Path(c.target), "new bytes", &error)) << error;
        c.checks(*this);
        // No case makes a dot name itself, so one found here was left by the write.
        for (const std::string& name : Names()) EXPECT_NE(name[0], '.') << "left beside: " << name;
    }
}

TEST_F(SafeWrite, RefusesWhatIsNotARegularFileAndLeavesEverything) {
    struct Case {
        const char* name;
        std::function<bool(SafeWrite&)> before;  // false: cannot be set up here
        const char* target;
        const char* error;
    };
    const Case cases[] = {
        {"a folder", [](SafeWrite& t) { return fs::create_directory(t.Path("out.qrl")); },
         "out.qrl", "out.qrl: not a regular file"},
        {"a FIFO", [](SafeWrite& t) { return ::mkfifo(t.Path("out.qrl").c_str(), 0600) == 0; },
         "out.qrl", "out.qrl: not a regular file"},
        {"a device node",
         [](SafeWrite& t) {
             // A node of our own, the null device's numbers, so that no real device is at risk.
             return ::mknod(t.Path("out.qrl").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         "out.qrl", "out.qrl: not a regular file"},
        {"a link to a folder",
         [](SafeWrite& t) {
             fs::create_directory(t.Path("sub"));
             fs::create_symlink("sub", t.Path("out.qrl"));
             return true;
         },
         "out.qrl", "out.qrl: not a regular file"},
        {"a link loop",
         [](SafeWrite& t) {
             // Each link names the other, so following them never ends. Creating the first is fine
             // although its target is not there yet.
             fs::create_symlink("b", t.Path("a"));
             fs::create_symlink("a", t.Path("b"));
             return true;
         },
         "a", "a: too many levels of symbolic links"},
        {"a missing folder", [](SafeWrite&) { return true; }, "no/such/out.qrl",
         "out.qrl: cannot create a file beside it: No such file or directory"},
        {"a read-only folder",
         [](SafeWrite& t) {
             if (::geteuid() == 0) return false;  // root writes there all the same
             t.Write("out.qrl", "old");
             // Read and search permission stay, so Names() can still list the folder after the
             // refusal.
             fs::permissions(t.dir, fs::perms::owner_read | fs::perms::owner_exec);
             return true;
         },
         "out.qrl", "out.qrl: cannot create a file beside it: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A setup that is not possible here, such as mknod without the privilege, skips the case
        // and does not fail it.
        if (!c.before(*this)) continue;
        // Taken after the setup, so it includes what the case itself put there.
        const std::set<std::string> names = Names();
        std::string error;
        EXPECT_FALSE(SafeWriteFile(Path(c.target), "new bytes", &error));
        // The table holds only the end of the message, since the folder in front of it differs
        // from run to run.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(error.rfind(dir.string(), 0), 0u) << "names the file: " << error;
        // Catches a leftover temporary file as well as a target that was removed or renamed;
        // contents are not compared.
        EXPECT_EQ(Names(), names);
    }
}

}  // namespace
