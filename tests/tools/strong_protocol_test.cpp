// The protocol's answers with the strong engine: its info lines, its limits, the game's
// history it is given, and the engine command that chooses between the two engines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "tests/tools/engine_process.h"
#include "tests/tools/protocol_fixture.h"
#include "tests/tools/shell_command.h"

namespace {

// "info depth D seldepth S score X nodes N nps R time T pv M M M".
struct TInfo {
    int depth = 0, selDepth = 0;
    std::string score;  // "35", "-12", "win 3", "loss 2"
    long long nodes = 0, nps = 0, time = 0;
    std::vector<std::string> pv;
};

bool ReadInfo(const std::string& line, TInfo& info) {
    static const std::regex form(
        "info depth ([0-9]+) seldepth ([0-9]+) score (-?[0-9]+|win [0-9]+|loss [0-9]+) "
        "nodes ([0-9]+) nps ([0-9]+) time ([0-9]+)(?: pv((?: [0-9]+(?:[-x][0-9]+)+)+))?");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return false;
    info.depth = std::stoi(m[1]);
    info.selDepth = std::stoi(m[2]);
    info.score = m[3];
    info.nodes = std::stoll(m[4]);
    info.nps = std::stoll(m[5]);
    info.time = std::stoll(m[6]);
    info.pv.clear();
    const std::string rest = m[7];
    for (size_t at = 0; at < rest.size();) {
        const size_t end = rest.find(' ', at + 1);
        info.pv.push_back(rest.substr(at + 1, end == std::string::npos ? end : end - at - 1));
        at = end;
    }
    return true;
}

// The pv in the info form above: " pv M M M" after the time.
const std::regex INFO_LINE(
    "info depth [0-9]+ seldepth [0-9]+ score (-?[0-9]+|win [0-9]+|loss [0-9]+) nodes [0-9]+ "
    "nps [0-9]+ time [0-9]+ pv( [0-9]+([-x][0-9]+)+)+");

// Whether the moves are played one after the other from the position.
bool LegalLine(TPosition at, const std::vector<std::string>& line) {
    for (const std::string& text : line) {
        TMoveList list;
        TMoveGenerator.MakeMoveList(at.Board, at.Turn, &list);
        int* move = nullptr;
        if (MatchMove(text, list, &move) != TMoveMatch::Found) return false;
        at.Play(move);
    }
    return true;
}

// The strong engine is the one the protocol starts with.
class StrongProtocol : public ProtocolFixture {
  protected:
    TPosition Position() {
        const std::string fen = Ask("fen");
        TPosition p;
        std::string error;
        EXPECT_TRUE(StartsWith(fen, "fen ") && ParseFen(fen.substr(4), p, error)) << fen << error;
        return p;
    }

    // A search's lines: info lines whose lines are legal from the position, the last one on
    // the move, then the move. Returns the last info. (A game's move may come from the book
    // instead: "info 11-15  book", then the move.)
    TInfo ExpectWellFormedSearch(const std::vector<std::string>& lines, const TPosition& at) {
        TInfo last;
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() < 2) return last;
        const std::string& before = lines[lines.size() - 2];
        if (lines.size() == 2 && before.size() > 11 &&
            before.compare(before.size() - 6, 6, "  book") == 0) {
            EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << lines.back();
            EXPECT_TRUE(LegalLine(at, {lines.back().substr(9)})) << lines.back();
            return last;
        }
        for (size_t i = 0; i + 1 < lines.size(); i++) {
            EXPECT_TRUE(std::regex_match(lines[i], INFO_LINE)) << lines[i];
            TInfo info;
            if (!ReadInfo(lines[i], info)) continue;
            EXPECT_TRUE(LegalLine(at, info.pv)) << lines[i];
            last = info;
        }
        const std::string& best = lines.back();
        EXPECT_TRUE(StartsWith(best, "bestmove ")) << best;
        const std::string move = best.substr(9);
        EXPECT_TRUE(LegalLine(at, {move})) << best;
        EXPECT_FALSE(last.pv.empty());
        if (!last.pv.empty()) {
            EXPECT_EQ(last.pv[0], move);
        }
        return last;
    }
};

TEST_F(StrongProtocol, BestMoveIsLegalAndFollowsItsLine) {
    const struct {
        const char* position;
        const char* go;
    } cases[] = {
        {"position startpos", "go depth 8"},
        {"position startpos moves 11-15 23-19 8-11 22-17", "go movetime 150"},
        {"position startpos moves 11-15 23-19 9-14", "go level 0"},
        {"position startpos moves 11-15", "go nodes 20000"},
        {"position startpos moves 11-15 24-20", "go wtime 1500 btime 1500 winc 10 binc 10"},
        {"position startpos moves 10-14", "go btime 900 wtime 700 movestogo 5"},
        {"position fen W:W10,20-23,25,27,28,32:B3,5,11,12,14-16,18", "go movetime 150"},
        {"position fen B:WK6,7,9,20,21,25:B8,12,15,K32", "go wtime 800 btime 800"},
        {"position fen W:W16,32:B11", "go depth 11"},                  // only move
        {"position fen B:W18,19,23,K30:B6,10,15,K27", "go depth 11"},  // capture pending
        {"position fen W:WK5,K14,29:BK1,K26,12", "go depth 13"},       // kings
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        engine.Send(c.position);
        const TPosition at = Position();
        engine.Send(c.go);
        ExpectWellFormedSearch(UntilBestMove(), at);
    }
}

TEST_F(StrongProtocol, LimitsEndTheSearchAsAsked) {
    // A middle game, which no opening book holds.
    engine.Send("position fen W:W10,20-23,25,27,28,32:B3,5,11,12,14-16,18");
    const TPosition at = Position();

    engine.Send("go depth 7");
    const std::vector<std::string> lines = UntilBestMove();
    const TInfo last = ExpectWellFormedSearch(lines, at);
    EXPECT_EQ(last.depth, 7);
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        TInfo info;
        if (ReadInfo(lines[i], info)) {
            EXPECT_LE(info.depth, 7) << lines[i];
        }
    }

    // The count is checked as the search goes, near the limit at every node.
    engine.Send("go nodes 20000");
    EXPECT_LE(ExpectWellFormedSearch(UntilBestMove(), at).nodes, 20000 + 64);

    // The engine's own clock ends a timed search, never past the time it was given.
    for (const char* go : {"go movetime 0", "go movetime 200", "go depth 90 movetime 200",
                           "go wtime 3000 btime 3000", "go wtime 0 btime 0"}) {
        SCOPED_TRACE(go);
        engine.Send(go);
        const TInfo timed = ExpectWellFormedSearch(UntilBestMove(), at);
        EXPECT_LE(timed.time, 3000);
    }

    // Without an end of its own it searches until stopped.
    engine.Send("go infinite");
    std::vector<std::string> endless{engine.ReadLine().value_or("")};
    ASSERT_TRUE(StartsWith(endless[0], "info depth "));
    engine.Send("isready");
    for (auto line = engine.ReadLine(); line && *line != "readyok"; line = engine.ReadLine()) {
        ASSERT_FALSE(StartsWith(*line, "bestmove ")) << "the search ended by itself";
        endless.push_back(*line);
    }
    engine.Send("stop");
    for (const std::string& line : UntilBestMove()) endless.push_back(line);
    ExpectWellFormedSearch(endless, at);
}

// The game's history counts. In this position White wins (two men and three kings against two
// kings), and the kings can go round 1-6 32-28 6-1 28-32 back to it. Twice round that loop, 1-6
// would give a position for the third time, which the search scores as the draw it is: White
// plays another winning move; and Black, after 1-6, holds the draw by going round again, where
// without the history it is lost.
TEST_F(StrongProtocol, TheGamesHistoryCountsRepetitions) {
    const std::string start =
        "position fen W:W6,K11,12,K15,K23:BK31,K32 moves 12-8 32-28 6-1 28-32";
    const std::string loop = " 1-6 32-28 6-1 28-32";
    enum TOutcome { WON, LOST, DRAWN };
    const struct {
        std::string position;
        TOutcome outcome;  // for the side to move
        const char* move;  // bestmove, or nullptr for any
        const char* not_;  // a move it must not be
    } cases[] = {
        {start, WON, nullptr, nullptr},
        {start + loop + loop, WON, nullptr, "1-6"},
        {start + " 1-6", LOST, nullptr, nullptr},
        {start + loop + loop + " 1-6", DRAWN, "32-28", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        engine.Send("newgame");
        engine.Send(c.position);
        const TPosition at = Position();
        engine.Send("go depth 14");
        const std::vector<std::string> lines = UntilBestMove();
        const TInfo last = ExpectWellFormedSearch(lines, at);
        if (c.move != nullptr) {
            EXPECT_EQ(lines.back(), std::string("bestmove ") + c.move);
        }
        if (c.not_ != nullptr) {
            EXPECT_NE(lines.back(), std::string("bestmove ") + c.not_);
        }
        ASSERT_FALSE(last.score.empty());
        switch (c.outcome) {
            case WON:
                EXPECT_TRUE(StartsWith(last.score, "win") ||
                            (!StartsWith(last.score, "loss") && std::stoi(last.score) >= 100))
                    << last.score;
                break;
            case LOST:
                EXPECT_TRUE(StartsWith(last.score, "loss") ||
                            (!StartsWith(last.score, "win") && std::stoi(last.score) <= -100))
                    << last.score;
                break;
            case DRAWN:
                EXPECT_EQ(last.score, "0");
                break;
        }
    }
}

TEST_F(StrongProtocol, WinsAndLossesAreCountedInPlies) {
    const struct {
        const char* position;
        const char* score;
        const char* move;
    } cases[] = {
        {"position fen B:W17,K26:B13", "win 1", "13x22x31"},  // nothing left to White
        {"position fen B:W23,K30:B19", "loss 2", "19x26"},    // 30x23 takes the last man
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        engine.Send(c.position);
        const TPosition at = Position();
        engine.Send("go depth 6");
        const std::vector<std::string> lines = UntilBestMove();
        EXPECT_EQ(ExpectWellFormedSearch(lines, at).score, c.score);
        EXPECT_EQ(lines.back(), std::string("bestmove ") + c.move);
    }
    // Without a move the answer is the classic's.
    engine.Send("position fen W:W:B1,2");
    engine.Send("go depth 5");
    EXPECT_EQ(UntilBestMove(), (std::vector<std::string>{"info Black wins", "bestmove none"}));
}

TEST_F(StrongProtocol, TheEngineCommandChoosesAndEveryMistakeIsAnswered) {
    EXPECT_EQ(Ask("engine"), "engine strong");
    const struct {
        const char* line;
        const char* answer;
    } mistakes[] = {
        {"engine fast", "error engine needs classic or strong"},
        {"engine strong classic", "error engine needs classic or strong"},
        {"engine Strong", "error engine needs classic or strong"},
        {"go depth 101", "error go: depth needs a number from 1 to 100"},
        {"go nodes 0", "error go: nodes needs a number from 1 to 1125899906842624"},
        {"go wtime -5 btime 10", "error go: wtime needs a number from 0 to 2147483647"},
        {"go binc x", "error go: binc needs a number from 0 to 2147483647"},
        {"go movestogo 0 btime 10", "error go: movestogo needs a number from 1 to 1000"},
        {"go wtime 100 wtime 100", "error go: wtime given twice"},
        {"go wtime 1000 winc 10", "error go: the clock needs btime, the side to move's time"},
        {"go movestogo 3", "error go: the clock needs btime, the side to move's time"},
    };
    for (const auto& c : mistakes) {
        EXPECT_EQ(Ask(c.line), c.answer) << c.line;
        EXPECT_EQ(Ask("engine"), "engine strong") << c.line;
    }

    // The classic answers with its own report, and takes no node count.
    engine.Send("engine classic");
    EXPECT_EQ(Ask("engine"), "engine classic");
    EXPECT_EQ(Ask("go nodes 100"), "error go: nodes needs the strong engine");
    EXPECT_EQ(Ask("go depth 48"), "error go: depth needs a number from 1 to 47");
    engine.Send("go depth 9");
    std::vector<std::string> lines = UntilBestMove();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("Depth:9/"), std::string::npos)
        << lines[lines.size() - 2];
    // A clock is kept for the classic by stopping it.
    engine.Send("go btime 400 wtime 400");
    lines = UntilBestMove();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("Score="), std::string::npos);

    engine.Send("engine strong");
    EXPECT_EQ(Ask("engine"), "engine strong");
    const TPosition at = Position();
    engine.Send("go depth 5");
    EXPECT_EQ(ExpectWellFormedSearch(UntilBestMove(), at).depth, 5);

    // eval is the engine's own.
    engine.Send("position fen W:W21-32:B1-11");
    const std::string white = Ask("eval");
    engine.Send("position fen B:W21-32:B1-11");
    const std::string black = Ask("eval");
    ASSERT_TRUE(StartsWith(white, "eval ") && StartsWith(black, "eval ")) << white << black;
    EXPECT_GT(std::stoi(white.substr(5)), 50);
    EXPECT_LT(std::stoi(black.substr(5)), -50);
}

// The engine is chosen on the command line too, before or among the other options.
TEST(StrongCommandLine, TheEngineOptionChooses) {
    const struct {
        std::vector<std::string> args;
        const char* engine;
    } cases[] = {
        {{}, "engine strong"},
        {{"--engine", "classic"}, "engine classic"},
        {{"--threads", "2", "--engine", "classic", "--hash", "4"}, "engine classic"},
        {{"--engine", "classic", "--engine", "strong"}, "engine strong"},
    };
    for (const auto& c : cases) {
        EngineProcess engine(c.args);
        ASSERT_TRUE(engine.Started());
        engine.Send("engine");
        EXPECT_EQ(engine.ReadLine().value_or(""), c.engine);
        engine.CloseInput();
        EXPECT_EQ(engine.Wait(), 0);
    }
    // A wrong name, or the option where nothing searches, gets the usage.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--engine"},
          {"--engine", "fast"},
          {"bench", "--engine"},
          {"bench", "--engine", "fast"},
          {"--engine", "strong", "pdn", "a.qrl"},
          {"--engine", "classic", "egdb", "plan", "nowhere", "--pieces", "2"}}) {
        EngineProcess engine(args);
        ASSERT_TRUE(engine.Started());
        engine.CloseInput();
        EXPECT_FALSE(engine.ReadLine(5000).has_value()) << args.back();
        EXPECT_EQ(engine.Wait(), 2) << args.back();
    }
}

// The static score of the position after 11-15 22-18, by the engine of this command line.
std::string EvalWith(const std::string& program, const std::vector<std::string>& args) {
    std::string command = "XDG_DATA_HOME=/nonexistent " + program;
    for (const std::string& a : args) command += " " + a;
    command += " 2>/dev/null <<'EOF'\nposition startpos moves 11-15 22-18\neval\nEOF";
    const auto [output, status] = RunShell(command);
    EXPECT_EQ(status, 0) << command;
    return output;
}

// The shipped network by default (the build tree keeps it where the package puts it), --net
// FILE another, off the hand evaluation; a file named that cannot be read ends the program
// with status 1 before anything is searched.
TEST(StrongCommandLine, TheNetOptionChoosesTheEvaluation) {
    const std::string small =
        std::string(QUORL_SOURCE_DIR) + "/tests/strong/golden/network_small.qnet";
    const std::string shipped = std::string(QUORL_SOURCE_DIR) + "/strong/nets/quorl-1.qnet";
    const std::string hand = EvalWith(QUORL_ENGINE_PATH, {"--net", "off"});
    const std::string byDefault = EvalWith(QUORL_ENGINE_PATH, {});
    ASSERT_EQ(byDefault.rfind("eval ", 0), 0u) << byDefault;
    EXPECT_NE(byDefault, hand);
    EXPECT_EQ(EvalWith(QUORL_ENGINE_PATH, {"--net", shipped}), byDefault);
    const std::string other = EvalWith(QUORL_ENGINE_PATH, {"--net", small});
    EXPECT_NE(other, hand);
    EXPECT_NE(other, byDefault);
    EXPECT_EQ(EvalWith(QUORL_ENGINE_PATH, {"--net", small, "--net", "off"}), hand);
    for (const char* bad : {"/nonexistent/net.qnet", QUORL_ENGINE_PATH}) {
        EngineProcess engine({"--net", bad});
        ASSERT_TRUE(engine.Started());
        engine.CloseInput();
        EXPECT_FALSE(engine.ReadLine(5000).has_value()) << bad;
        EXPECT_EQ(engine.Wait(), 1) << bad;
    }
}

// A copy of the program with no network where it looks, a damaged one or the good one: the
// first two are told in one line and the hand evaluation used, and the program goes on.
TEST(StrongCommandLine, AShippedNetworkMissingOrDamagedLeavesTheHandEvaluation) {
    const std::string folder = testing::TempDir() + "shipped_net_" + std::to_string(getpid());
    const std::string program = folder + "/quorl-engine";
    const std::string net = folder + "/quorl-1.qnet";
    const std::string shipped = std::string(QUORL_SOURCE_DIR) + "/strong/nets/quorl-1.qnet";
    const std::string small =
        std::string(QUORL_SOURCE_DIR) + "/tests/strong/golden/network_small.qnet";
    ASSERT_EQ(RunShell("mkdir -p " + folder + " && cp " + QUORL_ENGINE_PATH + " " + program).status,
              0);
    const std::string hand = EvalWith(QUORL_ENGINE_PATH, {"--net", "off"});
    const std::string withNet = EvalWith(QUORL_ENGINE_PATH, {"--net", shipped});
    const struct {
        const char* name;
        std::string setUp;  // shell words that put the network file in place, or take it away
        std::string message;
        std::string eval;
    } cases[] = {
        {"missing", "rm -f " + net,
         "quorl-engine: no network quorl-1.qnet beside the program, in ../share/quorl from it or "
         "in the user's data folder; the strong engine evaluates by hand\n",
         hand},
        {"damaged", "head -c 100 " + small + " >" + net,
         "quorl-engine: " + net + ": truncated: 60 payload bytes after the header, where " +
             "24x8x8 with 2 buckets take 6856; the strong engine evaluates by hand\n",
         hand},
        {"not a network", "echo hello >" + net,
         "quorl-engine: " + net + ": too short for a network file: 6 bytes, the header alone " +
             "takes 40; the strong engine evaluates by hand\n",
         hand},
        {"good", "cp " + shipped + " " + net, "", withNet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunShell(c.setUp).status, 0);
        EXPECT_EQ(EvalWith(program, {}), c.eval);
        const auto [told, status] =
            RunShell("XDG_DATA_HOME=/nonexistent " + program + " </dev/null 2>&1 >/dev/null");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(told, c.message);
        // Commands that never search do not look for it.
        EXPECT_EQ(
            RunShell("XDG_DATA_HOME=/nonexistent " + program + " --version 2>&1 >/dev/null").output,
            "");
    }
    RunShell("rm -r " + folder);
}

}  // namespace
