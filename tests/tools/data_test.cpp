/*
 * Follows training records from game text to scored positions. A record packs a position into four
 * bit sets as the side to move sees it, and the later tests build their expected records with Fen
 * and ViewOf, so they rest on the view test that comes first. Collected records start without an
 * exact value, the endgame databases fill it in where they can, and the engine then scores the
 * ones still unknown, so labelling belongs before scoring. The file format is tested by round trip
 * and by damaged copies. The random openings at the end share no state with the records.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "egdb/egdb.h"
#include "tests/egdb/built.h"
#include "tools/data/extract.h"
#include "tools/data/randomopenings.h"
#include "tools/data/trainingdata.h"
#include "tools/io/protocolfen.h"

using training_data::Record;

namespace {

// The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value. After a text that does not parse, the test is marked failed and goes on with whatever the
// position holds.
TPosition Fen(const std::string& text) {
    TPosition position;
    std::string error;
    EXPECT_TRUE(ParseFen(text, position, error, TPieceLimit::Any)) << text << ": " << error;
    return position;
}

// The name of the running test is part of the path, so this may be called only from inside a test.
// Together with the process id it keeps tests run in parallel from overwriting each other's files.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            (name + "_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
        .string();
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are written
// out before the caller opens the file to read it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The view turns White's side of the board into Black's: a position and the same one with the
// colours swapped and the board turned are one position for the side to move.
TEST(TrainingDataView, SideToMoveSeesItselfAsBlack) {
    // Bit s - 1 of a mask stands for view square s: 0x00000FFF is squares 1 to 12 and 0xFFF00000
    // is squares 21 to 32. That is why both sides of the start position have the same view.
    struct Case {
        const char* fen;
        uint32_t own_men, own_kings, opponent_men, opponent_kings;
    };
    // In the last row White is to move. Its man on 28 goes to view square 33 - 28 = 5, bit 4, and
    // its king on 32 to square 1, bit 0. Black's man on 1 becomes the opponent's on 32, bit 31,
    // and its king on 5 lands on 28, bit 27.
    const Case cases[] = {
        {"B:W21-32:B1-12", 0x00000FFFu, 0, 0xFFF00000u, 0},
        {"W:W21-32:B1-12", 0x00000FFFu, 0, 0xFFF00000u, 0},
        // Square s of Black is view s; square s of White is view 33 - s.
        {"B:WK32,28:B1,K5", 1u << 0, 1u << 4, 1u << 27, 1u << 31},
        {"W:WK32,28:B1,K5", 1u << 4, 1u << 0, 1u << 31, 1u << 27},
    };
    for (const Case& c : cases) {
        uint32_t pieces[training_data::kKinds];
        training_data::ViewOf(Fen(c.fen), pieces);
        EXPECT_EQ(pieces[training_data::kOwnMan], c.own_men) << c.fen;
        EXPECT_EQ(pieces[training_data::kOwnKing], c.own_kings) << c.fen;
        EXPECT_EQ(pieces[training_data::kOpponentMan], c.opponent_men) << c.fen;
        EXPECT_EQ(pieces[training_data::kOpponentKing], c.opponent_kings) << c.fen;
        // Back from the view: Black to move, the same game.
        TPosition back;
        // A view does not keep which colour was to move, so a White position comes back with the
        // colours swapped. Comparing the texts would fail for it, while taking the view a second
        // time must give the same masks.
        training_data::PositionOf(pieces, back);
        uint32_t again[training_data::kKinds];
        training_data::ViewOf(back, again);
        EXPECT_TRUE(std::equal(pieces, pieces + training_data::kKinds, again)) << c.fen;
        EXPECT_EQ(back.Turn, BLACK);
    }
    // The swap spelled out: White's king on 32 and man on 28 become Black's on 1 and 5, and
    // Black's man on 1 and king on 5 become White's on 32 and 28.
    EXPECT_EQ(FormatFen([] {
                  uint32_t pieces[training_data::kKinds];
                  training_data::ViewOf(Fen("W:WK32,28:B1,K5"), pieces);
                  TPosition p;
                  training_data::PositionOf(pieces, p);
                  return p;
              }()),
              "B:WK28,32:BK1,5");
}

TEST(TrainingDataFile, RecordsComeBackAsWritten) {
    // The values sit at the edges of their fields, where a narrowed or wrongly signed one would
    // change: all 32 bits set, the lowest and highest bit together, a large negative score, and
    // 65535, the largest number sixteen bits can hold. Fields not set here keep the defaults of
    // Record.
    std::vector<Record> records(3);
    records[0].pieces[0] = 0xFFFFFFFFu;
    records[0].score = -32767;
    records[0].result = training_data::kLoss;
    records[0].ply = 65535;
    records[0].flags = training_data::kFlagScored;
    records[1].pieces[3] = 0x80000001u;
    records[1].score = 9993;
    records[1].result = training_data::kWin;
    records[1].exact = training_data::kDraw;
    records[2].exact = training_data::kNotInDatabases;
    const std::string path = TempPath("records.qdat");
    std::string error;
    ASSERT_TRUE(training_data::WriteFile(path, records, error)) << error;
    // The size must be exact, so padding between records or a stray byte at the end would be
    // noticed even if the file still read back.
    EXPECT_EQ(std::filesystem::file_size(path),
              training_data::kHeaderBytes + 3 * training_data::kRecordBytes);
    std::vector<Record> read;
    ASSERT_TRUE(training_data::ReadFile(path, read, error)) << error;
    ASSERT_EQ(read.size(), records.size());
    for (size_t i = 0; i < records.size(); i++) {
        EXPECT_TRUE(std::equal(records[i].pieces, records[i].pieces + 4, read[i].pieces)) << i;
        EXPECT_EQ(read[i].score, records[i].score) << i;
        EXPECT_EQ(read[i].result, records[i].result) << i;
        EXPECT_EQ(read[i].exact, records[i].exact) << i;
        EXPECT_EQ(read[i].ply, records[i].ply) << i;
        EXPECT_EQ(read[i].flags, records[i].flags) << i;
    }
    std::filesystem::remove(path);
}

// Each case starts from a file the writer made and spoils one thing, so the refusal can have no
// other cause. The message must give both the reason and the path.
TEST(TrainingDataFile, RefusesWhatItDidNotWrite) {
    std::vector<Record> records(2);
    const std::string path = TempPath("good.qdat");
    std::string error;
    ASSERT_TRUE(training_data::WriteFile(path, records, error)) << error;
    const std::string good = ReadBytes(path);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // Byte 4 lies just past the four-byte mark that the magic row replaces. Changing it, or the
    // record size at byte 8, must be reported as another version, not as a foreign file.
    std::string version = good;
    version[4] = 2;
    std::string size = good;
    size[8] = 20;
    const Case cases[] = {
        {"empty", "", "not a training data file"},
        {"magic", "QNET" + good.substr(4), "not a training data file"},
        {"version", version, "another version"},
        {"record size", size, "another version"},
        {"cut short", good.substr(0, good.size() - 1), "cut short"},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        std::vector<Record> read(5);
        EXPECT_FALSE(training_data::ReadFile(path, read, error)) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
    // Nothing was ever written at this path, so a file that cannot be opened is refused as well.
    EXPECT_FALSE(training_data::ReadFile(path + ".missing", records, error));
    std::filesystem::remove(path);
}

// Reports come in two styles, Score=35 and score 35, and both must give the same kind of number. A
// win in n becomes kWinScore - n and a loss in n becomes n - kWinScore, so a quicker win ranks
// higher and a slower loss ranks higher than a quick one.
TEST(TrainingDataScore, ReadFromTheReportLine) {
    struct Case {
        const char* line;
        bool found;
        int score;
    };
    const Case cases[] = {
        {"info 11-15  Score=-35  Depth:14/22  0.52 sec  Nodes:100", true, -35},
        {"info Best 8-11(4/7) Score=4  Depth:11/21", true, 4},
        {"info Depth:12/20  Score=35  11-15 23-19", true, 35},
        {"info 30-26  Score=win in 7  Depth:9/10", true, kWinScore - 7},
        {"info 30-26  Score=lose in 4  Depth:9/10", true, 4 - kWinScore},
        {"info 30-26  Depth:9/10", false, 0},
        {"info 30-26  Score=  Depth:9/10", false, 0},
        {"info 30-26  Score=lose in  Depth:9/10", false, 0},
        {"info 30-26  Score=99999", false, 0},
        {"info depth 8 seldepth 10 score -375 nodes 1632 pv 30-26 5-9", true, -375},
        {"info depth 5 seldepth 7 score loss 6 nodes 257 pv 30-26", true, 6 - kWinScore},
        {"info depth 5 seldepth 7 score win 3 nodes 257 pv 30-26", true, kWinScore - 3},
        {"info depth 5 score", false, 0},
        {"info depth 5 score win", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so a reader that claimed success without setting the score would
        // fail. When nothing is found the score is not looked at.
        int score = 12345;
        EXPECT_EQ(ScoreOfReport(c.line, score), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(score, c.score) << c.line;
        }
    }
}

// Black wins: after 11-15 22-18 Black's capture takes White's last piece. Two quiet positions,
// one for each side; then the same game again, a drawn one, and one a fault ended.
const char kGames[] =
    "[Event \"won\"]\n[FEN \"B:W22:B11,K1\"]\n[Result \"1-0\"]\n"
    "[Termination \"White has no move\"]\n\n1. 11-15 22-18 2. 15x22 1-0\n\n"
    "[Event \"again\"]\n[FEN \"B:W22:B11,K1\"]\n[Result \"1-0\"]\n\n1. 11-15 22-18 2. 15x22 1-0\n\n"
    "[Event \"drawn\"]\n[FEN \"B:WK30:BK1\"]\n[Result \"1/2-1/2\"]\n"
    "[Termination \"the same position for the third time\"]\n\n1. 1-6 30-26 1/2-1/2\n\n"
    "[Event \"fault\"]\n[FEN \"B:WK29:BK2\"]\n[Result \"0-1\"]\n"
    "[Termination \"engine 1 crashed\"]\n\n1. 2-6 0-1\n\n"
    "[Event \"bad\"]\n[FEN \"B:WK29:BK2\"]\n[Result \"0-1\"]\n\n1. 2-9 0-1\n";

// Of the five games, the one whose 2-9 cannot be played is unreadable and the one ended by a crash
// is unfinished. The repeated game adds its two quiet positions as duplicates, which leaves two
// records from the won game and three from the drawn one.
TEST(TrainingDataCollect, QuietPositionsOfGamesTheRulesEnded) {
    TPositionCollector collector(0);
    collector.Add(kGames);
    const TCollectStats& stats = collector.Stats();
    EXPECT_EQ(stats.games, 5);
    EXPECT_EQ(stats.unreadable, 1);
    EXPECT_EQ(stats.unfinished, 1);
    EXPECT_EQ(stats.duplicates, 2);
    const std::vector<Record>& records = collector.Records();
    // The result is for the side to move, not for Black: in the game Black wins it is 1 at ply 0
    // and -1 at ply 1, where White is to move.
    struct Expected {
        const char* fen;
        int ply;
        int result;
    };
    // The drawn game's three positions; 15x22 is a capture, so the position before it is not
    // quiet, and the final one has no move.
    const Expected expected[] = {
        {"B:W22:BK1,11", 0, 1}, {"W:W22:BK1,15", 1, -1}, {"B:WK30:BK1", 0, 0},
        {"W:WK30:BK6", 1, 0},   {"B:WK26:BK6", 2, 0},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); i++) {
        uint32_t pieces[training_data::kKinds];
        training_data::ViewOf(Fen(expected[i].fen), pieces);
        EXPECT_TRUE(std::equal(pieces, pieces + 4, records[i].pieces)) << expected[i].fen;
        EXPECT_EQ(records[i].ply, expected[i].ply) << expected[i].fen;
        EXPECT_EQ(records[i].result, expected[i].result) << expected[i].fen;
        // Collecting neither looks in the databases nor searches, so the exact value and the flags
        // must still be untouched.
        EXPECT_EQ(records[i].exact, training_data::kNotInDatabases);
        EXPECT_EQ(records[i].flags, 0);
    }
    // Positions of another file are left out, as repeats.
    TPositionCollector again(0);
    // Repeats rise from 2 to 4. Record 0 is the start of the won game and is now left out in both
    // copies, where only the second counted before, and record 3 occurs once, in the drawn game.
    again.Exclude({records[0], records[3]});
    again.Add(kGames);
    EXPECT_EQ(again.Records().size(), records.size() - 2);
    EXPECT_EQ(again.Stats().duplicates, stats.duplicates + 2);
    // From ply 1 on only.
    TPositionCollector later(1);
    // Of the five records those at plies 1, 1 and 2 remain. The two starting positions are at ply
    // 0 and drop out.
    later.Add(kGames);
    EXPECT_EQ(later.Records().size(), 3u);
}

TEST(TrainingDataCollect, DatabasesGiveTheExactValue) {
    // The databases reach three pieces, so the row with four is beyond them and only three of the
    // four records are counted as labelled.
    const std::string dir = TBuiltDatabases::Folder(3);
    TEgdb databases;
    std::vector<std::string> problems;
    ASSERT_EQ(databases.Open(dir, problems), 3) << dir;
    struct Case {
        const char* fen;
        // The value is for the side to move: the same pieces are a win with Black to move and a
        // loss with White to move.
        int8_t exact;
    };
    const Case cases[] = {
        {"B:WK30:BK1,K5", training_data::kWin},
        {"W:WK30:BK1,K5", training_data::kLoss},
        {"B:WK30:BK1", training_data::kDraw},
        {"B:WK30,K31:BK1,K5", training_data::kNotInDatabases},
    };
    std::vector<Record> records(std::size(cases));
    for (size_t i = 0; i < records.size(); i++)
        training_data::ViewOf(Fen(cases[i].fen), records[i].pieces);
    EXPECT_EQ(LabelFromDatabases(databases, records), 3);
    for (size_t i = 0; i < records.size(); i++)
        EXPECT_EQ(records[i].exact, cases[i].exact) << cases[i].fen;
}

TEST(TrainingDataScore, SearchedByTheEngine) {
    std::vector<Record> records(3);
    training_data::ViewOf(Fen("B:W21-32:B1-12"), records[0].pieces);
    // Two kings against one: won, the engine finds it.
    training_data::ViewOf(Fen("W:WK30:BK1,K5,K10"), records[1].pieces);
    // Known to the databases: not searched.
    training_data::ViewOf(Fen("W:WK30:BK1,K5"), records[2].pieces);
    // An exact value that is already known makes scoring pass the record by, so its flags stay 0
    // and the count of scored records is 2 out of 3.
    records[2].exact = training_data::kLoss;
    TScoreOptions options;
    options.engine = {QUORL_ENGINE_PATH};
    options.depth = 8;
    // With two workers the records may finish in either order, and the checks by index show that
    // each score reached its own record.
    options.workers = 2;
    long long scored = 0;
    std::string error;
    ASSERT_TRUE(ScoreWithEngine(options, records, scored, error)) << error;
    EXPECT_EQ(scored, 2);
    EXPECT_EQ(records[0].flags, training_data::kFlagScored);
    // The start is nearly even, so only a small score is plausible. The flag is checked as well,
    // because a small number alone would not show that a search took place.
    EXPECT_LT(std::abs(records[0].score), 100);
    EXPECT_EQ(records[1].flags, training_data::kFlagScored);
    EXPECT_LT(records[1].score, -200);  // for White, to move
    EXPECT_EQ(records[2].flags, 0);
}

// Two ways to fail: a program that does not exist, and one that starts but exits at once without
// answering the protocol. The second must be reported by the command that got no reply.
TEST(TrainingDataScore, AnEngineThatCannotPlayIsNamed) {
    std::vector<Record> records(1);
    TScoreOptions options;
    options.workers = 1;
    long long scored = 0;
    std::string error;
    options.engine = {"/nonexistent/engine"};
    EXPECT_FALSE(ScoreWithEngine(options, records, scored, error));
    EXPECT_FALSE(error.empty());
    options.engine = {"/bin/true"};
    // Without this the message of the first failure would still be there and could be mistaken for
    // that of the second.
    error.clear();
    EXPECT_FALSE(ScoreWithEngine(options, records, scored, error));
    EXPECT_NE(error.find("isready"), std::string::npos) << error;
}

TEST(TrainingDataOpenings, DistinctPlayablePositionsFromTheThreePlyStarts) {
    TRandomOpeningOptions options;
    options.count = 300;
    options.minPlies = 1;
    options.maxPlies = 4;
    options.seed = 7;
    const std::vector<TPosition> openings = RandomOpenings(options);
    ASSERT_EQ(openings.size(), 300u);
    // Openings are told apart by their FEN text. The set drops equal ones, so its size matches the
    // list only when no two are the same.
    std::set<std::string> texts;
    TMoveList list;
    for (const TPosition& p : openings) {
        const std::string text = FormatFen(p);
        TPosition parsed;
        std::string error;
        EXPECT_TRUE(ParseProtocolFen(text, parsed, error)) << text;
        // The move generator is given a copy, so the opening under test cannot be altered by it.
        // At least one legal move must exist, or a game could not begin from the position.
        TPosition copy = p;
        TMoveGenerator.MakeMoveList(copy.Board, copy.Turn, &list);
        EXPECT_GT(list.NumMoves, 0) << text;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), openings.size());
    // The same seed, the same openings; another, others.
    EXPECT_EQ(OpeningsText(RandomOpenings(options)), OpeningsText(openings));
    // Only the seed changes between the two comparisons, so the different text can come from
    // nothing else.
    options.seed = 8;
    EXPECT_NE(OpeningsText(RandomOpenings(options)), OpeningsText(openings));
    // No random plies: the three-ply starts themselves, each once.
    options.count = 1000;
    // With both limits at 0 no random move is added. Asking for 1000 then yields just 216, so the
    // count is an upper limit: the list ends short when distinct positions run out, rather than
    // repeat one.
    options.minPlies = options.maxPlies = 0;
    EXPECT_EQ(RandomOpenings(options).size(), 216u);
}

}  // namespace
