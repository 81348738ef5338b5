// Runs each program on a file of answers and compares everything it prints with the
// expected transcript.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// One case of the suite. The name serves as file name and as test name, so it must be unique and
// hold only letters, digits and underscores.
struct Transcript {
    const char* name;  // golden/<name>.in holds the answers, golden/<name>.out the output
    const char* binary;
};

const Transcript kTranscripts[] = {
    {"invalid_answers_and_exit", CHECKERS_BINARY},
    {"humans_play_to_the_winner", CHECKERS_BINARY},
    {"computers_play_to_the_winner", CHECKERS_BINARY},
    {"human_loses_to_the_computer", CHECKERS_BINARY},
    {"end_of_input_at_player_question", CHECKERS_BINARY},
    {"end_of_input_at_depth_question", CHECKERS_BINARY},
    {"end_of_input_at_move_prompt", CHECKERS_BINARY},
    {"end_of_input_at_pause", CHECKERS_BINARY},
    {"dos_word_answers_and_exit", CHECKERS_DOS_BINARY},
    {"dos_overlong_word", CHECKERS_DOS_BINARY},
    {"dos_computers_play_to_the_winner", CHECKERS_DOS_BINARY},
    {"dos_end_of_input_at_player_question", CHECKERS_DOS_BINARY},
    {"dos_end_of_input_at_pause", CHECKERS_DOS_BINARY},
};

// googletest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const Transcript& t, std::ostream* os) {
    *os << t.name;
}

// Returns false and leaves out untouched if the file cannot be opened. Binary mode keeps line ends
// as they are.
bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    // An empty file sets the fail state of s, not of the result: the text is then empty and the
    // read still counts as a success.
    s << f.rdbuf();
    *out = s.str();
    return true;
}

class Golden : public testing::TestWithParam<Transcript> {};

TEST_P(Golden, OutputMatchesTranscript) {
    const Transcript& t = GetParam();
    const std::string base = std::string(GOLDEN_DIR) + "/" + t.name;
    std::string expected, answers;
    ASSERT_TRUE(ReadFile(base + ".in", &answers)) << base << ".in";
    ASSERT_TRUE(ReadFile(base + ".out", &expected)) << base << ".out";

    // The quotes keep paths with spaces whole in the shell. Only standard output comes through the
    // pipe, so error output is not compared.
    const std::string command = std::string("'") + t.binary + "' < '" + base + ".in'";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    // Called after the pipe is read to its end, so the program is never stuck on a full pipe while
    // this waits for it.
    const int status = pclose(p);

    ASSERT_TRUE(WIFEXITED(status)) << status;
    // Transcripts whose input ends early must also finish with status 0.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output, expected);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, Golden, testing::ValuesIn(kTranscripts),
                         [](const testing::TestParamInfo<Transcript>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
