/*
 * Runs the engine program as a child process and compares its printed lines and exit status with
 * what is expected. Tests on the Protocol fixture talk to one classic engine per test, through Ask
 * for one-line answers and UntilBestMove for searches. The plain TEST cases start their own
 * processes, or let RunWith collect the whole output and the status. An answer does not say which
 * command it belongs to, so the order of sending and reading matters: a line left unread is taken
 * for the answer to the next command. Legal moves to compare with come from the core's move
 * generator, called in this process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "tests/tools/engine_process.h"
#include "tests/tools/protocol_fixture.h"

namespace {

// The classic engine's answers, which these tests know line by line.
class Protocol : public ProtocolFixture {
  protected:
    // gtest builds a new fixture for each test, so a threads, hash or position command in one test
    // does not reach the next. SetUp in the base fails the test before its body if the process did
    // not start.
    Protocol() : ProtocolFixture({"--engine", "classic"}) {}

    // The legal moves of the engine's current position, in full notation.
    std::vector<std::string> LegalMoves() {
        // The position comes from the engine itself, so a refused position command shows up here
        // as an error line in place of the fen. Ask takes whatever line is next: call this only
        // when no earlier output is still unread.
        const std::string fen = Ask("fen");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // need a void function.
        EXPECT_TRUE(StartsWith(fen, "fen ")) << fen;
        TPosition p;
        std::string error;
        EXPECT_TRUE(ParseFen(fen.substr(4), p, error)) << error;
        TMoveList list;
        TMoveGenerator.MakeMoveList(p.Board, p.Turn, &list);
        // The text form matters: ExpectWellFormedSearch looks up the engine's move among these as
        // a plain string.
        std::vector<std::string> moves;
        for (int i = 0; i < list.NumMoves; i++) moves.push_back(FullMoveText(list.Moves[i]));
        return moves;
    }

    // A search ends with progress texts, the report on the move, then the move itself.
    void ExpectWellFormedSearch(const std::vector<std::string>& lines,
                                const std::vector<std::string>& legal) {
        // A failed ASSERT leaves only this helper, not the test that called it. Two lines, the
        // report and the move, are the least a search gives, and the indexing below relies on
        // them.
        ASSERT_GE(lines.size(), 2u);
        const std::string& best = lines.back();
        ASSERT_TRUE(StartsWith(best, "bestmove ")) << best;
        // Skips the nine characters of "bestmove ", so "bestmove 16x7" is looked up as "16x7".
        const std::string move = best.substr(9);
        EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << move;
        const std::string& report = lines[lines.size() - 2];
        // Progress lines and the report both start with "info "; only the word Best tells them
        // apart. A forced move has a report without a score, such as "info 16x7 only move", so
        // either text is accepted.
        EXPECT_TRUE(StartsWith(report, "info ") && !StartsWith(report, "info Best ")) << report;
        EXPECT_TRUE(report.find("  Score=") != std::string::npos ||
                    report.find(" only move") != std::string::npos)
            << report;
        // Written as i + 2 < size because size_t cannot go below zero. With five lines it checks
        // 0, 1 and 2; with two, as after a forced move, it checks nothing.
        for (size_t i = 0; i + 2 < lines.size(); i++)
            EXPECT_TRUE(StartsWith(lines[i], "info Best ")) << lines[i];
    }
};

TEST_F(Protocol, BestMoveIsLegalAndFollowsTheReport) {
    // In a fen the side to move comes first, then a list for each colour; squares may be single or
    // a range such as 21-32, and K marks a king.
    const struct {
        const char* position;
        const char* go;
    } cases[] = {
        {"position startpos", "go depth 9"},
        {"position startpos moves 11-15 23-19 8-11 22-17", "go movetime 150"},
        {"position startpos moves 11-15 23-19 9-14", "go level 0"},
        {"position fen W:W16,32:B11", "go depth 11"},                  // only move
        {"position fen B:W18,19,23,K30:B6,10,15,K27", "go depth 11"},  // capture pending
        {"position fen W:WK5,K14,29:BK1,K26,12", "go depth 13"},       // kings
        {"position fen B:W21-32:B1-12", "go level 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        engine.Send(c.position);
        // Must come before go: a fen sent during a search is answered only after it, so the
        // search's own lines would be read as the fen.
        const std::vector<std::string> legal = LegalMoves();
        ASSERT_FALSE(legal.empty());
        engine.Send(c.go);
        ExpectWellFormedSearch(UntilBestMove(), legal);
    }
}

// The output is compared whole, so these positions must give no progress lines at all, whatever
// limit go was given. In the first, White's man on 16 jumps 11 and lands on 7, which is written
// 16x7.
TEST_F(Protocol, OnlyMoveAndLostPositions) {
    engine.Send("position fen W:W16,32:B11");
    engine.Send("go level 7");
    EXPECT_EQ(UntilBestMove(), (std::vector<std::string>{"info 16x7 only move", "bestmove 16x7"}));

    // White is to move but has no pieces, hence no move, and so has lost. "bestmove none" still
    // has the prefix at which UntilBestMove stops reading.
    engine.Send("position fen W:W:B1,2");
    engine.Send("go");
    EXPECT_EQ(UntilBestMove(), (std::vector<std::string>{"info Black wins", "bestmove none"}));
    // Black's man on 28 is blocked by White's on 32.
    engine.Send("position fen B:W32:B28");
    engine.Send("go depth 9");
    EXPECT_EQ(UntilBestMove(), (std::vector<std::string>{"info White wins", "bestmove none"}));
}

// A count is the number of move sequences of the given length. Depth 0 gives 1, the position
// itself, and a side without pieces gives 0. The king on 19 has two captures: 19, 10, 17, 26 and
// back to 19, taking 15, 14, 22 and 23, or the same round the other way. Both start and end on 19,
// which is why 19x19 is refused as ambiguous further down.
TEST_F(Protocol, PerftCounts) {
    const struct {
        const char* position;
        const char* perft;
        const char* answer;
    } cases[] = {
        {"position startpos", "perft 0", "perft 0 1"},
        {"position startpos", "perft 1", "perft 1 7"},
        {"position startpos", "perft 4", "perft 4 1469"},
        {"position startpos", "perft 6", "perft 6 36768"},
        {"position startpos moves 11-15", "perft 1", "perft 1 7"},
        {"position fen W:WK19:B14,15,22,23", "perft 1", "perft 1 2"},
        {"position fen W:W:B1", "perft 3", "perft 3 0"},
    };
    for (const auto& c : cases) {
        engine.Send(c.position);
        EXPECT_EQ(Ask(c.perft), c.answer) << c.position;
    }
}

TEST_F(Protocol, BadInputGetsOneErrorLineAndChangesNothing) {
    engine.Send("position startpos moves 11-15");
    // The position is one move away from the start, so a bad command that reset the board would be
    // noticed as well as one that changed it.
    const std::string fen = Ask("fen");
    // Limits are tried just outside their range: depth 48 where 47 is the highest, 257 threads
    // where 256 is, men on 1-13 where twelve are allowed. In the list ending in 12-16 three
    // playable moves come before the bad one, so a move list must be taken whole or not at all.
    // 15-22 is refused for its dash: that capture is written 15x22, as PositionTextsAndNewGame
    // plays it.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"hello", "error unknown command: hello"},
        {"Position startpos", "error unknown command: Position"},
        {"position", "error position needs startpos or fen"},
        {"position middle", "error position needs startpos or fen"},
        {"position fen", "error bad fen: missing"},
        {"position fen B:W21-32:B1-13", "error bad fen: more than 12 pieces of Black"},
        {"position fen B:W20-32:B1-12", "error bad fen: more than 12 pieces of White"},
        {"position fen B:W21-32:B1-11,11", "error bad fen: square 11 given twice"},
        {"position fen B:W21-32:B1-11,33", "error bad fen: no square 33 on the board"},
        {"position fen X:W21-32:B1-12", "error bad fen: the side to move must be B or W"},
        {"position fen B:W21-32", "error bad fen: expected a list for each colour"},
        {"position fen B:W1:B12", "error bad fen: white man on its crowning square 1"},
        {"position startpos 11-15", "error position: expected moves, got 11-15"},
        {"position startpos moves 11-15 24-20 8-11 12-16", "error illegal move 12-16"},
        {"position startpos moves 11-15 23-19 8-11 99-98", "error illegal move 99-98"},
        {"position startpos moves 11-15 23-19 15x24", "error illegal move 15x24"},
        {"position startpos moves 11-15 23-19 9-14 19x10", "error illegal move 19x10"},
        {"position startpos moves 11-15 23-19 9-14 ten", "error illegal move ten"},
        {"position startpos moves 11-15 22-18 15-22", "error illegal move 15-22"},
        {"position fen W:WK19:B14,15,22,23 moves 19x19", "error ambiguous move 19x19"},
        {"go level 8", "error go: level needs a number from 0 to 7"},
        {"go level", "error go: level needs a number from 0 to 7"},
        {"go depth 0", "error go: depth needs a number from 1 to 47"},
        {"go depth 48", "error go: depth needs a number from 1 to 47"},
        {"go depth 9x", "error go: depth needs a number from 1 to 47"},
        {"go movetime -1", "error go: movetime needs a number from 0 to 2147483647"},
        {"go movetime 99999999999", "error go: movetime needs a number from 0 to 2147483647"},
        {"go depth 9 depth 11", "error go: depth given twice"},
        {"go infinite level 2", "error go: level and infinite exclude each other"},
        {"go sideways", "error go: unknown option sideways"},
        {"perft", "error perft needs a depth from 0 to 20"},
        {"perft 21", "error perft needs a depth from 0 to 20"},
        {"perft -1", "error perft needs a depth from 0 to 20"},
        {"perft 2 3", "error perft needs a depth from 0 to 20"},
        {"eval now", "error eval takes no arguments"},
        {"newgame please", "error newgame takes no arguments"},
        {"bench 3", "error bench takes no arguments"},
        {"fen B:W21-32:B1-12", "error fen takes no arguments"},
        {"threads", "error threads needs a count from 1 to 256"},
        {"threads 0", "error threads needs a count from 1 to 256"},
        {"threads 257", "error threads needs a count from 1 to 256"},
        {"threads 2 4", "error threads needs a count from 1 to 256"},
        {"hash 0", "error hash needs megabytes from 1 to 65536"},
        {"hash 65537", "error hash needs megabytes from 1 to 65536"},
        {"hash 1MB", "error hash needs megabytes from 1 to 65536"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.line), c.error) << c.line;
        // Checks two things at once: the position is unchanged, and the bad command printed a
        // single line, since a second one would be read here instead of the fen.
        EXPECT_EQ(Ask("fen"), fen) << c.line;
    }
    // Blank lines and line ends from other systems are harmless.
    engine.Send("");
    engine.Send("   ");
    // Also shows that the two blank lines gave no answer, for Ask would have read that first. The
    // carriage return is what remains of a line ending in CR LF.
    EXPECT_EQ(Ask("isready\r"), "readyok");
}

// A literal with its inner NUL bytes.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // N counts the closing NUL, so N - 1 keeps only the written bytes: "a\0b" has N = 4 and gives
    // 3 bytes. Building the string from the pointer alone would stop at the first inner NUL.
    return std::string(text, N - 1);
}

// Whatever arrives, the answer is one short line of printable text and nothing is lost.
TEST_F(Protocol, OverlongLinesAndBinaryJunkGetOneReadableErrorLine) {
    engine.Send("position startpos moves 11-15");
    const std::string fen = Ask("fen");
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second. Either way only 0x20 to 0x7e pass.
    auto readable = [](const std::string& line) {
        return line.size() <= 300 &&
               std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    };
    // The second case holds only legal moves and then three million spaces, so its length alone
    // must make it an error. Below, the same kind of padding with 100000 spaces is accepted.
    const std::string cases[] = {
        std::string(3000000, 'x'),
        "position startpos moves 11-15 23-19" + std::string(3000000, ' '),
        "position fen B:W21-32:B1-12 moves " + std::string(3000000, '9'),
        Bytes("\x01\x02\xff\x7f junk\0 more"),
        Bytes("position fen B:W21,\0\x1b[2J:B1"),
        "go depth 99999999999999999999999999999999999999999",
    };
    for (const auto& line : cases) {
        // Traces and messages are cut short, or a failure would print megabytes.
        SCOPED_TRACE(line.substr(0, 40));
        const std::string answer = Ask(line);
        EXPECT_TRUE(StartsWith(answer, "error ")) << answer.substr(0, 80);
        EXPECT_TRUE(readable(answer)) << answer.substr(0, 80);
        EXPECT_EQ(Ask("fen"), fen);
    }
    // Long lines within reason are still commands.
    EXPECT_EQ(Ask("isready" + std::string(100000, ' ')), "readyok");
    engine.Send("position startpos" + std::string(100000, ' ') + "moves 11-15 23-19");
    EXPECT_NE(Ask("fen"), fen);
}

TEST_F(Protocol, PositionTextsAndNewGame) {
    // Before any position command the engine stands at the start position. The fen it prints lists
    // every square, even where the input may use ranges.
    EXPECT_EQ(Ask("fen"), "fen B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    engine.Send("position startpos moves 11-15 22-18 15x22 25x18");
    EXPECT_EQ(Ask("fen"), "fen B:W18,21,23,24,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12");
    // White's king steps next to Black's man, which must take it.
    engine.Send("position fen W:WK10,K14,22:BK1,5,K26 moves 14-9 5x14");
    // The king that went from 14 to 9 is jumped by the man on 5, which lands on 14. So White is
    // left with K10 and 22, Black has a plain man on 14, and White is to move again.
    EXPECT_EQ(Ask("fen"), "fen W:WK10,22:BK1,14,K26");
    engine.Send("newgame");
    EXPECT_EQ(Ask("fen"), "fen B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
}

// The board is the same both times, twelve white men against eleven black; only the side to move
// differs. The score is seen from that side: above 100 for White to move, below -100 for Black to
// move.
TEST_F(Protocol, EvalFavoursTheSideAhead) {
    engine.Send("position fen W:W21-32:B1-11");
    const std::string white = Ask("eval");
    engine.Send("position fen B:W21-32:B1-11");
    const std::string black = Ask("eval");
    ASSERT_TRUE(StartsWith(white, "eval ") && StartsWith(black, "eval ")) << white << black;
    EXPECT_GT(std::stoi(white.substr(5)), 100);
    EXPECT_LT(std::stoi(black.substr(5)), -100);
}

// The clock shows in the texts; everything else must repeat.
std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
    // The class of characters for seconds takes in forms such as 1e-05 as well as 0.25. Each
    // pattern includes the spaces before the number, so no gap of varying width stays behind.
    // Anything else in a line still has to match.
    const std::regex seconds("  [0-9.e+-]+ sec"), rate(" [0-9]+ n/s");
    for (auto& line : lines)
        line = std::regex_replace(std::regex_replace(line, seconds, ""), rate, "");
    return lines;
}

TEST_F(Protocol, DepthSearchRepeatsAfterNewGame) {
    const char* position = "position startpos moves 11-15 23-19 8-11 22-17";
    std::vector<std::string> runs[2];
    // newgame comes before the first run too, so both start in the same way. If it left anything
    // from the first search behind, the second could print different lines.
    for (auto& run : runs) {
        engine.Send("newgame");
        engine.Send(position);
        engine.Send("go depth 13");
        run = WithoutTimes(UntilBestMove());
    }
    ASSERT_GE(runs[0].size(), 3u);
    // The slash after the number makes the match exact: Depth:13/ cannot be found in a report of
    // depth 130, nor in one that stopped at 12.
    EXPECT_NE(runs[0][runs[0].size() - 2].find("Depth:13/"), std::string::npos)
        << runs[0][runs[0].size() - 2];
    EXPECT_EQ(runs[0], runs[1]);
}

// The lock key of this position is 0, the value an emptied slot once kept: after newgame its
// search is the one a fresh process makes.
TEST_F(Protocol, EmptiedTableAnswersNothing) {
    const char* position = "position fen W:W10,K13,26:B20,K31,K32";
    // A second process that has searched nothing gives the lines to expect; the fixture's own
    // engine is first put to work and then cleared.
    EngineProcess fresh({"--engine", "classic"});
    ASSERT_TRUE(fresh.Started());
    fresh.Send(position);
    fresh.Send("go depth 9");
    std::vector<std::string> expected;
    // UntilBestMove reads only from the fixture's engine, so the loop is repeated here for the
    // other process.
    while (auto line = fresh.ReadLine()) {
        expected.push_back(*line);
        if (StartsWith(*line, "bestmove ")) break;
    }
    expected = WithoutTimes(expected);
    ASSERT_GE(expected.size(), 2u);

    // Fills the table from the start position, where a new engine stands. Its lines have to be
    // read away, or they would be taken for those of the search compared below.
    engine.Send("go depth 11");
    UntilBestMove();
    engine.Send("newgame");
    engine.Send(position);
    engine.Send("go depth 9");
    EXPECT_EQ(WithoutTimes(UntilBestMove()), expected);
}

// While a search runs isready is answered at once; other commands wait and are answered in
// order once a stop has ended it.
TEST_F(Protocol, CommandsWaitForTheRunningSearch) {
    engine.Send("position startpos");
    const std::vector<std::string> legal = LegalMoves();
    engine.Send("go infinite");
    // Waiting for the first progress line makes sure that the search is running before the other
    // commands are sent.
    const std::string first = engine.ReadLine().value_or("");
    ASSERT_TRUE(StartsWith(first, "info Best ")) << first;
    // Of these only the two isready may be answered now. threads and hash print nothing when
    // accepted, so what waits gives three lines: perft, fen, perft.
    for (const char* command : {"isready", "perft 1", "position startpos moves 11-15", "fen",
                                "threads 2", "hash 2", "perft 1", "isready"})
        engine.Send(command);
    std::vector<std::string> lines{first};
    std::vector<std::string> answers;
    // Lines that are not progress count as answers. If a waiting command were answered early, its
    // line would take the place of a readyok and the comparison below would fail.
    while (answers.size() < 2) {
        auto line = engine.ReadLine();
        ASSERT_TRUE(line.has_value());
        ASSERT_FALSE(StartsWith(*line, "bestmove")) << "the search ended by itself";
        if (StartsWith(*line, "info "))
            lines.push_back(*line);
        else
            answers.push_back(*line);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"readyok", "readyok"}));
    engine.Send("stop");
    // Joined to the lines read before the stop, these make one complete search, which is checked
    // against the moves of the position it began in and not the one set meanwhile.
    for (const auto& line : UntilBestMove()) lines.push_back(line);
    ExpectWellFormedSearch(lines, legal);
    // The waiting commands ran in the order sent: the first perft still counts from the start
    // position, the fen shows Black's man moved from 11 to 15, and the last perft counts White's
    // seven replies.
    EXPECT_EQ(engine.ReadLine().value_or(""), "perft 1 7");
    EXPECT_EQ(engine.ReadLine().value_or(""),
              "fen W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15");
    EXPECT_EQ(engine.ReadLine().value_or(""), "perft 1 7");
    // Idle again: a stop does nothing, commands are answered at once.
    engine.Send("stop");
    // An idle stop that printed anything would be read here in place of the count. 40 belongs to
    // the position after 11-15; the start position gives 49.
    EXPECT_EQ(Ask("perft 2"), "perft 2 40");
}

TEST_F(Protocol, MoveTimeEndsTheSearch) {
    engine.Send("position startpos");
    const std::vector<std::string> legal = LegalMoves();
    // Even with no time at all the engine must give a report and a legal move. The last two pair
    // the time with a second limit, so whichever is reached first ends the search.
    for (const char* go : {"go movetime 0", "go movetime 200", "go movetime 100 level 7",
                           "go depth 40 movetime 200"}) {
        engine.Send(go);
        ExpectWellFormedSearch(UntilBestMove(), legal);
    }
    // With a depth and a level the first limit ends it: level 0 is the Easy move at once.
    engine.Send("go depth 40 level 0");
    const std::vector<std::string> easy = UntilBestMove();
    ExpectWellFormedSearch(easy, legal);
    EXPECT_NE(easy[easy.size() - 2].find("Depth:2/"), std::string::npos) << easy[easy.size() - 2];
}

// A bench line on one finished position, "info bench 3/15 depth 15 ...".
bool BenchProgress(const std::string& line) {
    // " depth " is needed as well, because the line after a stop, "info bench stopped, no
    // signature", has the same beginning.
    return StartsWith(line, "info bench ") && line.find(" depth ") != std::string::npos;
}

// perft and bench run as a search runs: isready is answered at once, other commands wait,
// and stop ends them with a line that gives no count.
TEST_F(Protocol, PerftAndBenchObeyStopAndIsReady) {
    const struct {
        const char* command;
        const char* stopped;
    } cases[] = {
        {"perft 20", "info perft 20 stopped, no count"},
        {"bench", "info bench stopped, no signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        engine.Send(c.command);
        // These two wait behind the running job; perft 2 later shows by its count whether the
        // position was set before it ran.
        engine.Send("position startpos moves 11-15");
        engine.Send("perft 2");
        engine.Send("isready");
        // bench may print progress lines before isready is answered, so they are passed over;
        // perft goes straight to the readyok.
        auto answer = engine.ReadLine();
        while (answer && BenchProgress(*answer)) answer = engine.ReadLine();
        EXPECT_EQ(answer.value_or(""), "readyok");
        engine.Send("stop");
        std::string last;
        // Bench positions finished before the stop took effect may still be reported. The first
        // line of another kind ends the loop and must be the one that says the job was stopped; a
        // line with a result would mean that it ran to its end.
        while (auto line = engine.ReadLine()) {
            last = *line;
            EXPECT_FALSE(StartsWith(last, "perft 20 ") || StartsWith(last, "bench nodes")) << last;
            if (!BenchProgress(last)) break;
        }
        EXPECT_EQ(last, c.stopped);
        // The commands that waited, in the position they set.
        EXPECT_EQ(engine.ReadLine().value_or(""), "perft 2 40");
        // Both cases share one engine, so the start position is set again for the next; 49
        // confirms it.
        engine.Send("position startpos");
        EXPECT_EQ(Ask("perft 2"), "perft 2 49");
    }
}

// Several searchers: the main one prints the progress lines, the move is legal, a stop ends all.
TEST_F(Protocol, EightThreadsSearchAndStop) {
    engine.Send("threads 8");
    engine.Send("hash 16");
    engine.Send("position startpos moves 11-15 23-19");
    const std::vector<std::string> legal = LegalMoves();
    engine.Send("go depth 13");
    const std::vector<std::string> lines = UntilBestMove();
    ExpectWellFormedSearch(lines, legal);
    EXPECT_NE(lines[lines.size() - 2].find("Depth:13/"), std::string::npos);
    // The first progress line is read before the stop, so all eight searchers are stopped in
    // mid-search. That line is used up, and the check below gets what follows it.
    engine.Send("go infinite");
    ASSERT_TRUE(StartsWith(engine.ReadLine().value_or(""), "info Best "));
    engine.Send("stop");
    ExpectWellFormedSearch(UntilBestMove(), legal);
    // Accepted without a line of its own, so readyok is the next one, and the engine still answers
    // after its threads were reduced.
    engine.Send("threads 1");
    EXPECT_EQ(Ask("isready"), "readyok");
}

// Everything the program prints until it ends, and its exit status.
std::pair<std::vector<std::string>, int> RunWith(std::vector<std::string> args) {
    EngineProcess engine(std::move(args));
    std::vector<std::string> lines;
    // -1 differs from the statuses 0 and 2 that the callers compare with.
    if (!engine.Started()) return {lines, -1};
    // Closed before reading: when the arguments start the protocol, the program would otherwise
    // wait for commands and its output would never end. Reading to the end comes before Wait, as a
    // child with a full pipe could not exit.
    engine.CloseInput();
    while (auto line = engine.ReadLine()) lines.push_back(*line);
    return {lines, engine.Wait()};
}

// A file of commands piped in: at its end the work asked for runs to its end and prints its
// result, then the program ends; quit ends the work at once. (A whole bench at the end of input
// is the signature test's.)
TEST(ProtocolSession, ABatchOfCommandsRunsToItsEnd) {
    // Work without a natural end, or too long for a test, is listed with quit: perft 20, depth 40,
    // a search of 600000 ms. go infinite is the exception, because the end of input ends it too.
    const struct {
        std::vector<std::string> commands;
        bool quit;                     // else the input just ends
        const char* last;              // the last line, or how it begins
        const char* report = nullptr;  // in the line before the last
        int atLeastMs = 0;             // the answer comes no sooner
    } cases[] = {
        {{"perft 6"}, false, "perft 6 36768"},
        {{"position startpos moves 11-15", "perft 7"}, false, "perft 7 96625"},
        {{"perft 20"}, true, "info perft 20 stopped, no count"},
        {{"position startpos", "go depth 11"}, false, "bestmove ", "Depth:11/"},
        {{"go depth 9", "isready"}, false, "bestmove ", "Depth:9/"},
        {{"go depth 40"}, true, "bestmove "},
        {{"go movetime 400"}, false, "bestmove ", nullptr, 400},
        {{"go movetime 600000"}, true, "bestmove "},
        {{"go level 1"}, false, "bestmove ", "Depth:"},
        {{"go infinite"}, false, "bestmove "},
        {{"go level 7"}, false, "bestmove "},
        {{"bench"}, true, "info bench stopped, no signature"},
    };
    for (const auto& c : cases) {
        std::string script;
        for (const auto& command : c.commands) script += command + "; ";
        SCOPED_TRACE(script + (c.quit ? "quit" : "end of input"));
        EngineProcess engine({"--engine", "classic"});
        ASSERT_TRUE(engine.Started());
        // Taken before the first command is sent, so the measured time covers all the work. For
        // movetime 400 it shows that the end of input did not cut the search short.
        const auto start = std::chrono::steady_clock::now();
        for (const auto& command : c.commands) engine.Send(command);
        if (c.quit) engine.Send("quit");
        engine.CloseInput();
        std::vector<std::string> lines;
        while (auto line = engine.ReadLine()) lines.push_back(*line);
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(engine.Wait(), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(StartsWith(lines.back(), c.last)) << lines.back();
        // Only searches of a known kind name a report text; the others are checked by their last
        // line alone.
        if (c.report != nullptr) {
            ASSERT_GE(lines.size(), 2u);
            const std::string& report = lines[lines.size() - 2];
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
            // Not the two-ply move a stop at once would give.
            EXPECT_EQ(report.find("Depth:2/"), std::string::npos) << report;
        }
        EXPECT_GE(spent, std::chrono::milliseconds(c.atLeastMs));
        // A command read while the work runs is answered meanwhile.
        if (c.commands.back() == "isready") {
            // Searched for anywhere, since readyok may come between any two progress lines; the
            // last line is still the search's move.
            EXPECT_NE(std::find(lines.begin(), lines.end(), "readyok"), lines.end());
        }
    }
}

// A piped file asks for one piece of work after another: each runs to its end, in order, and
// prints its result; stop ends only the work running when it is read, isready is answered at
// once, quit ends everything.
TEST(ProtocolSession, PipedWorkRunsInOrder) {
    // Report lines of a search to a given depth, and a move.
    const std::string depth9 = "info .*Depth:9/.*", depth11 = "info .*Depth:11/.*";
    // Used for searches that are stopped at a depth nobody can foretell; where a search runs to
    // its limit, the depth patterns above are used. regex_match needs the whole line to fit, hence
    // the .* at both ends.
    const std::string report = "info .*(Score=|only move).*", move = "bestmove .+";
    // In the case with a position between two searches, the answers list every legal move of each:
    // seven from the start, then 21-17, 22-17 and 22-18 for White's men on 21 and 22. A move from
    // the wrong position fails. After quit the waiting perft 3 leaves no line, while the running
    // search still gives its report and move.
    const struct {
        const char* name;
        std::vector<std::string> commands;
        std::vector<std::string> answers;  // every line but progress, each a pattern
    } cases[] = {
        {"two go depth in a row",
         {"position startpos", "go depth 9", "go depth 11"},
         {depth9, move, depth11, move}},
        {"perft then go",
         {"position startpos moves 11-15", "perft 6", "go depth 9", "perft 2"},
         {"perft 6 .*", depth9, move, "perft 2 40"}},
        {"position between two go",
         {"go depth 9", "position fen W:W21,22:B1,2", "go depth 9", "fen"},
         {depth9, "bestmove (9-13|9-14|10-14|10-15|11-15|11-16|12-16)", depth9,
          "bestmove (21-17|22-17|22-18)", "fen W:W21,22:B1,2"}},
        {"stop between them", {"go depth 40", "stop", "go depth 9"}, {report, move, depth9, move}},
        {"stop ends a perft, the next runs",
         {"perft 20", "stop", "perft 5"},
         {"info perft 20 stopped, no count", "perft 5 7361"}},
        {"isready answered at once during a search",
         {"go movetime 1500", "isready", "go depth 9"},
         {"readyok", report, move, depth9, move}},
        {"go infinite waiting at the end of input",
         {"go depth 9", "go infinite", "perft 3"},
         {depth9, move, report, move, "perft 3 302"}},
        {"bad commands answered in their turn",
         {"go depth 9", "go depth 99", "frob", "perft 1"},
         {depth9, move, "error go: depth needs a number from 1 to 47",
          "error unknown command: frob", "perft 1 7"}},
        {"quit ends the work and what waits", {"go depth 40", "perft 3", "quit"}, {report, move}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine({"--engine", "classic"});
        ASSERT_TRUE(engine.Started());
        std::string script;
        for (const auto& command : c.commands) script += command + "\n";
        // Sent in one piece, so later commands are already there while the first work runs, as
        // with a file.
        engine.SendRaw(script);
        engine.CloseInput();
        std::vector<std::string> lines;
        // The number of progress lines depends on the search, so they are dropped; what is left
        // must match the table one for one.
        while (auto line = engine.ReadLine())
            if (!StartsWith(*line, "info Best ")) lines.push_back(*line);
        EXPECT_EQ(engine.Wait(), 0);
        // ASSERT, because the loop below uses the same index for both lists and would run past the
        // shorter one.
        ASSERT_EQ(lines.size(), c.answers.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); i++)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.answers[i])))
                << lines[i] << " is not " << c.answers[i];
    }
}

// Once nobody reads its output the engine stops its work and ends with status 1, idle or in
// the middle of a long count, whether or not its input is still open.
TEST(ProtocolSession, EndsWhenTheReaderOfItsOutputHasGone) {
    // The engine is left at its default here. go infinite is paired only with an open input, as
    // the end of input would end it by itself; perft 20 and depth 40 would run on to their end, so
    // only the lost reader can stop them.
    const struct {
        const char* command;  // running when the output goes; none for idle
        bool inputOpen;
        const char* threads = "1";
    } cases[] = {
        {nullptr, true},       {"perft 20", true},         {"perft 20", false},
        {"go infinite", true}, {"go infinite", true, "4"}, {"go depth 40", false},
        {"bench", true},       {"bench", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command ? c.command : "idle") +
                     (c.inputOpen ? ", input open" : ", input ended") + ", threads " + c.threads);
        EngineProcess engine({"--threads", c.threads});
        ASSERT_TRUE(engine.Started());
        if (c.command != nullptr) engine.Send(c.command);
        // Answered while work runs, so by the time readyok has come the command before it has been
        // taken up, and the output is closed on a busy engine.
        engine.Send("isready");
        while (auto line = engine.ReadLine())
            if (*line == "readyok") break;
        if (!c.inputOpen) engine.CloseInput();
        engine.CloseOutput();
        // Generous: only a guard against an engine that goes on for nobody.
        EXPECT_EQ(engine.Wait(20000), 1);
    }
}

TEST(CommandLine, HelpAndVersion) {
    auto [help, helpStatus] = RunWith({"--help"});
    EXPECT_EQ(helpStatus, 0);
    ASSERT_FALSE(help.empty());
    EXPECT_TRUE(StartsWith(help[0], "Usage: quorl-engine ")) << help[0];
    // One synopsis a line for every command, then each option explained.
    const std::vector<std::string> synopses = {
        "quorl-engine [--threads N] [--hash MB] [--egdb-cache MB] [--egdb DIR]",
        "quorl-engine [--threads N] [--hash MB] bench",
        "quorl-engine pdn FILE.qrl",
        "quorl-engine qrl FILE.pdn OUT.qrl",
        "quorl-engine match --engine CMD --engine CMD --games N --movetime MS",
        "quorl-engine match merge FILE.pdn",
        "quorl-engine egdb build DIR",
        "quorl-engine egdb plan DIR --pieces N",
        "quorl-engine book build OUT.book",
        "quorl-engine book merge OUT.book IN.book",
        "quorl-engine pdn --list FILE.pdn",
        "quorl-engine [--threads N] [--hash MB] annotate IN.pdn",
        "quorl-engine --help",
        "quorl-engine --version"};
    for (size_t i = 0; i < synopses.size(); i++) {
        ASSERT_LT(i, help.size());
        // Both leads are seven characters wide, so the synopses line up under one another.
        const std::string lead = i == 0 ? "Usage: " : "  or:  ";
        EXPECT_TRUE(StartsWith(help[i], lead + synopses[i])) << help[i];
    }
    for (const char* option :
         {"--threads", "--hash", "--egdb", "--egdb-cache", "--help", "--version", "--engine",
          "--games", "--movetime", "--openings", "--concurrency", "--pgn", "--shard", "--pieces",
          "--slice", "--book"}) {
        // The search starts after the synopses, which name many of the same options without
        // explaining them. The ASSERT_LT above has made sure that help has at least that many
        // lines.
        const bool explained = std::any_of(
            help.begin() + long(synopses.size()), help.end(),
            [&](const std::string& line) { return StartsWith(line, "  " + std::string(option)); });
        EXPECT_TRUE(explained) << option;
    }

    auto [version, versionStatus] = RunWith({"--version"});
    EXPECT_EQ(versionStatus, 0);
    // The version is a single line: the name and three numbers with dots between, nothing before
    // or after.
    ASSERT_EQ(version.size(), 1u);
    EXPECT_TRUE(std::regex_match(version[0], std::regex("quorl-engine [0-9]+\\.[0-9]+\\.[0-9]+")))
        << version[0];
}

// An endless search ends at the end of input as with stop; quit ends any work at once.
TEST(ProtocolSession, EndsCleanlyAndPlaysTheRunningSearchsMove) {
    // A job is listed only with quit: at the end of input a perft or bench would run to its end,
    // which for perft 20 is far too long.
    const struct {
        bool searching;
        bool quit;  // else end of input
        const char* threads;
        const char* job = nullptr;  // a perft or bench running at the end
    } cases[] = {{false, false, "1"},
                 {false, true, "1"},
                 {true, false, "1"},
                 {true, true, "1"},
                 {true, false, "8"},
                 {true, true, "8"},
                 {false, true, "1", "perft 20"},
                 {false, true, "1", "bench"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.searching ? "searching, " : "idle, ") +
                     (c.quit ? "quit" : "end of input") + ", threads " + c.threads + ", " +
                     (c.job != nullptr ? c.job : "no job"));
        EngineProcess engine({"--engine", "classic", "--threads", c.threads});
        ASSERT_TRUE(engine.Started());
        if (c.searching) {
            engine.Send("go infinite");
            ASSERT_TRUE(StartsWith(engine.ReadLine().value_or(""), "info Best "));
        }
        if (c.job != nullptr) {
            engine.Send(c.job);
            // Its answer shows that the job has been taken up before quit is sent.
            engine.Send("isready");
            ASSERT_EQ(engine.ReadLine().value_or(""), "readyok");
        }
        if (c.quit) {
            engine.Send("quit");
            // If it were read after all, its count would be the last line, or the only one for an
            // idle engine, and the checks below would fail.
            engine.Send("perft 1");  // never read
        } else {
            engine.CloseInput();
        }
        std::vector<std::string> rest;
        while (auto line = engine.ReadLine()) rest.push_back(*line);
        EXPECT_EQ(engine.Wait(), 0);
        if (c.searching) {
            ASSERT_FALSE(rest.empty());
            EXPECT_TRUE(StartsWith(rest.back(), "bestmove ")) << rest.back();
        } else if (c.job != nullptr) {
            ASSERT_FALSE(rest.empty());
            // Fits both "info perft 20 stopped, no count" and "info bench stopped, no signature".
            EXPECT_NE(rest.back().find(" stopped, no "), std::string::npos) << rest.back();
        } else {
            EXPECT_TRUE(rest.empty());
        }
    }
}

TEST(CommandLine, UnknownArgumentsGetTheUsage) {
    // The first element names its type because the type of a list cannot be deduced from inner
    // braces alone. The cases cover missing and surplus words, numbers out of range or not
    // numbers, and --egdb before a command, where it is not accepted. All end with status 2 and
    // print nothing to the output read here.
    for (std::vector<std::string> args : {std::vector<std::string>{"foo"},
                                          {"bench", "now"},
                                          {"pdn"},
                                          {"qrl", "a.pdn"},
                                          {"pdn", "a", "b"},
                                          {"--threads"},
                                          {"--threads", "0"},
                                          {"--threads", "x", "bench"},
                                          {"--hash", "65537", "bench"},
                                          {"--egdb"},
                                          {"--egdb", "/tmp", "bench"},
                                          {"--threads", "2", "--egdb", "/tmp", "pdn", "a.qrl"}}) {
        auto [lines, status] = RunWith(args);
        EXPECT_EQ(status, 2) << args[0];
        EXPECT_TRUE(lines.empty());
    }
}

// The options before the protocol in every order: each is taken (the folder is opened, and being
// empty says so) and the protocol runs.
TEST(CommandLine, TheProtocolsOptionsGoInAnyOrder) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders.
    const auto dir =
        std::filesystem::temp_directory_path() / ("quorl-engine-order-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Must stay in ascending order: next_permutation goes up from the order it is given and
    // returns false after the last, so only a sorted start visits all 24. "--egdb" sorts before
    // "--egdb-cache" as its prefix. The do loop tests the first order before moving on.
    std::vector<std::vector<std::string>> options = {
        {"--egdb", dir.string()}, {"--egdb-cache", "1"}, {"--hash", "8"}, {"--threads", "2"}};
    do {
        std::vector<std::string> args;
        for (const auto& o : options) args.insert(args.end(), o.begin(), o.end());
        std::string order;
        for (const std::string& a : args) order += a + " ";
        SCOPED_TRACE(order);
        // RunWith closes the input, so the protocol starts, finds no commands and ends with 0. The
        // line about the folder is then the only output.
        auto [lines, status] = RunWith(args);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(lines, std::vector<std::string>{"error egdb: no slices in " + dir.string()});
    } while (std::next_permutation(options.begin(), options.end()));
    std::filesystem::remove_all(dir);
}

// --help among a command's words prints that command's usage and does nothing else.
TEST(CommandLine, EveryCommandAnswersHelp) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quorl-engine-help-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The input is a real game and the output path is free, so a command that ignored --help could
    // do its work, and the file left at out would show it.
    const std::string pdn = (dir / "in.pdn").string(), out = (dir / "out").string();
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before any program is started.
    std::ofstream(pdn) << "1. 11-15 23-19 *\n";
    const struct {
        std::vector<std::string> args;
        const char* usage;  // the start of the first line
    } cases[] = {
        {{"bench", "--help"}, "Usage: quorl-engine [--threads N] [--hash MB] bench"},
        {{"--threads", "2", "bench", "--help"},
         "Usage: quorl-engine [--threads N] [--hash MB] bench"},
        {{"pdn", "--help"}, "Usage: quorl-engine pdn FILE.qrl"},
        {{"pdn", "--list", "--help"}, "Usage: quorl-engine pdn FILE.qrl"},
        {{"qrl", "--help"}, "Usage: quorl-engine qrl FILE.pdn OUT.qrl"},
        {{"qrl", pdn, out, "--help"}, "Usage: quorl-engine qrl FILE.pdn OUT.qrl"},
        {{"annotate", "--help"}, "Usage: quorl-engine [--threads N] [--hash MB] annotate IN.pdn"},
        {{"annotate", pdn, "-o", out, "--depth", "3", "--help"},
         "Usage: quorl-engine [--threads N] [--hash MB] annotate IN.pdn"},
        {{"match", "--help"}, "usage: quorl-engine match --engine"},
        {{"match", "merge", "--help"}, "usage: quorl-engine match merge FILE.pdn"},
        {{"egdb", "--help"}, "usage: quorl-engine egdb build DIR"},
        {{"egdb", "build", "--help"}, "usage: quorl-engine egdb build DIR"},
        {{"egdb", "build", out, "--pieces", "2", "--help"}, "usage: quorl-engine egdb build DIR"},
        {{"egdb", "plan", "--help"}, "usage: quorl-engine egdb build DIR"},
    };
    for (const auto& c : cases) {
        std::string words;
        for (const std::string& a : c.args) words += a + " ";
        SCOPED_TRACE(words);
        auto [lines, status] = RunWith(c.args);
        EXPECT_EQ(status, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(StartsWith(lines[0], c.usage)) << lines[0];
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The annotate options are explained, the threshold that names the engine's move with them.
    auto [annotate, status] = RunWith({"annotate", "--help"});
    // Joined into one text because only the presence of each option matters here, not its line.
    std::string text;
    for (const std::string& line : annotate) text += line + "\n";
    for (const char* option : {"-o OUT.pdn", "--movetime MS", "--depth D", "--game N",
                               "--inaccuracy N", "--plot FILE", "--plot-size WxH"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    std::filesystem::remove_all(dir);
}

// A table that cannot be had is refused and the old one stays in use.
TEST(ProtocolSession, HashBeyondTheMemoryKeepsTheTable) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
    EngineProcess engine({"--engine", "classic"}, 512L << 20);  // 512 MiB of address space
    ASSERT_TRUE(engine.Started());
    // More than the whole address space allowed above, so it cannot be allocated. The message
    // gives the size of the table that was kept, the one the engine started with.
    engine.Send("hash 4096");
    EXPECT_EQ(engine.ReadLine().value_or(""),
              "error hash 4096: not enough memory, the table keeps its 262144 entries");
    // Prints nothing when it succeeds, so the next line read belongs to hash 8192. That line names
    // 8388608 entries instead of 262144, which shows that the table did change: 64 MiB over
    // 8388608 entries is 8 bytes for each.
    engine.Send("hash 64");
    engine.Send("hash 8192");
    EXPECT_EQ(engine.ReadLine().value_or(""),
              "error hash 8192: not enough memory, the table keeps its 8388608 entries");
    // A search after two refusals shows that the engine still has a table it can use.
    engine.Send("go depth 9");
    std::string last;
    while (auto line = engine.ReadLine()) {
        last = *line;
        if (StartsWith(last, "bestmove ")) break;
    }
    EXPECT_TRUE(StartsWith(last, "bestmove ")) << last;
}

// Goes there and back: PDN text to a game file, then that file printed as PDN again, so the moves
// must survive both conversions.
TEST(CommandLine, ConvertsBetweenPdnAndGameFiles) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quorl-engine-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdn = (dir / "game.pdn").string(), qrl = (dir / "game.qrl").string();
    std::ofstream(pdn) << "[Event \"test\"]\n1. 11-15 23-19 2. 8-11 22-17 *\n";

    auto [written, status] = RunWith({"qrl", pdn, qrl});
    EXPECT_EQ(status, 0);
    // The conversion to a file is silent; its result is checked through the file alone.
    EXPECT_TRUE(written.empty());
    ASSERT_TRUE(std::filesystem::exists(qrl));

    auto [lines, printed] = RunWith({"pdn", qrl});
    EXPECT_EQ(printed, 0);
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    // The input has only an Event tag, so this one was added by the conversion.
    EXPECT_NE(text.find("[GameType \"21\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("11-15 23-19"), std::string::npos) << text;
    EXPECT_NE(text.find("8-11 22-17"), std::string::npos) << text;

    // With no input to read, the command must fail without leaving an output file behind.
    const std::string missing = (dir / "missing.pdn").string(), out = (dir / "out.qrl").string();
    EXPECT_NE(RunWith({"qrl", missing, out}).second, 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(RunWith({"pdn", missing}).second, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
