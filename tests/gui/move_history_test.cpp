// The moves as the move list and the screen reader give them: numbers, sides, the marks and
// comments of a game read while the record agrees with it, the history of the last moves.
#include "gui/move_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/movetext.h"
#include "core/notation.h"
#include "core/position.h"
#include "record/game.h"
#include "record/pdn.h"

namespace {

// Plays the moves, in full notation, on the record from its current position.
void Play(Game& game, const std::vector<std::string>& moves) {
    int board[BOARD_SIZE];
    TPlayer side;
    game.GoTo(game.position, board, &side);
    for (const std::string& text : moves) {
        TMoveList list;
        TMoveGenerator.MakeMoveList(board, side, &list);
        int* move = nullptr;
        ASSERT_EQ(MatchMove(text, list, &move), TMoveMatch::Found) << text;
        PlayMove(board, move);
        game.AddMove(move);
        side = Other(side);
    }
}

void Start(Game& game, TPlayer side = BLACK) {
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    game.InitGame(board, side);
}

std::vector<std::string> Texts(const Game& game, const TPdnGame* read = nullptr) {
    std::vector<std::string> out;
    const std::vector<TMoveEntry> entries = MoveEntries(game, read);
    // White's move follows its pair when Black's of the same number stands before it.
    for (size_t i = 0; i < entries.size(); i++)
        out.push_back(EntryText(entries[i], i > 1 && entries[i].side == WHITE &&
                                                entries[i - 1].number == entries[i].number));
    return out;
}

std::vector<std::string> Spoken(const Game& game, const TPdnGame* read = nullptr) {
    std::vector<std::string> out;
    for (const TMoveEntry& e : MoveEntries(game, read)) out.push_back(EntrySpoken(e));
    return out;
}

TEST(MoveHistory, MovesAreNumberedInPairsFromTheSideThatBegan) {
    Game game;
    Start(game);
    Play(game, {"11-15", "23-19", "8-11", "22-17"});
    const std::vector<TMoveEntry> entries = MoveEntries(game, nullptr);
    ASSERT_EQ(entries.size(), 5u);
    const int numbers[] = {0, 1, 1, 2, 2};
    for (int i = 1; i < 5; i++) {
        EXPECT_EQ(entries[size_t(i)].ply, i);
        EXPECT_EQ(entries[size_t(i)].number, numbers[i]);
        EXPECT_EQ(entries[size_t(i)].side, i % 2 == 1 ? BLACK : WHITE);
    }
    EXPECT_EQ(EntryText(entries[1], false), "1. 11-15");
    EXPECT_EQ(EntryText(entries[2], true), "23-19");
    EXPECT_EQ(EntryText(entries[2], false), "1... 23-19");
    EXPECT_EQ(EntryText(entries[0], false), "start");
    EXPECT_EQ(Spoken(game),
              (std::vector<std::string>{"start of the game", "1, black 11-15", "1, white 23-19",
                                        "2, black 8-11", "2, white 22-17"}));

    // A game set up with White to move begins with White's half of move 1.
    Game white;
    Start(white, WHITE);
    Play(white, {"22-18", "11-15", "18x11"});
    EXPECT_EQ(Texts(white), (std::vector<std::string>{"start", "1... 22-18", "2. 11-15", "18x11"}));
    EXPECT_EQ(Spoken(white).back(), "2, white 18x11, captures 15");
}

TEST(MoveHistory, AGameReadGivesItsMarksAndCommentsWhileTheRecordAgrees) {
    const std::vector<TPdnGame> games = ReadPdnGames(
        "[Event \"Club\"]\n{Before the\n  first move} 1. 11-15! {Good;\tsolid} "
        "23-19 $2 2. 9-14 (2. 8-11 22-17) 22-17?! ; a line comment\n"
        "3. 5-9 $3 {one} {two} *\n");
    ASSERT_EQ(games.size(), 1u);
    ASSERT_EQ(games[0].error, "");
    Game game;
    games[0].Store(game);
    EXPECT_EQ(Texts(game, &games[0]),
              (std::vector<std::string>{"start {Before the first move}", "1. 11-15! {Good; solid}",
                                        "23-19?", "2. 9-14", "22-17?! {a line comment}",
                                        "3. 5-9!! {one} {two}"}));
    const std::vector<std::string> spoken = Spoken(game, &games[0]);
    EXPECT_EQ(spoken[0], "start of the game; comment: Before the first move");
    EXPECT_EQ(spoken[1], "1, black 11-15, good move; comment: Good; solid");
    EXPECT_EQ(spoken[2], "1, white 23-19, mistake");
    EXPECT_EQ(spoken[4], "2, white 22-17, dubious move; comment: a line comment");
    EXPECT_EQ(spoken[5], "3, black 5-9, very good move; comment: one; comment: two");
    // The variation is another line of play, not in the list.
    for (const std::string& text : Texts(game, &games[0]))
        EXPECT_EQ(text.find("8-11"), std::string::npos) << text;

    // Another move from move 2 on: the moves before keep their notes, those after have none.
    int board[BOARD_SIZE];
    TPlayer side;
    game.GoTo(3, board, &side);
    Play(game, {"21-17"});
    EXPECT_EQ(Texts(game, &games[0]),
              (std::vector<std::string>{"start {Before the first move}", "1. 11-15! {Good; solid}",
                                        "23-19?", "2. 9-14", "21-17"}));
    // Another start: none of the game read applies.
    Game other;
    Start(other, WHITE);
    EXPECT_EQ(Texts(other, &games[0]), std::vector<std::string>{"start"});
}

TEST(MoveHistory, TheHistoryReadsTheLastTenMovesUpToThePositionShown) {
    Game game;
    Start(game);
    EXPECT_EQ(HistoryText(game), "no move yet");
    Play(game, {"11-15"});
    EXPECT_EQ(HistoryText(game), "last move: 1, black 11-15");
    Play(game, {"23-19", "8-11", "22-17", "9-13", "17-14", "10x17", "21x14", "6-9", "19x10", "9x18",
                "10-6"});
    ASSERT_EQ(game.position, 12);
    EXPECT_EQ(HistoryText(game),
              "last 10 moves: 2, black 8-11; 2, white 22-17; 3, black 9-13; 3, white 17-14; "
              "4, black 10x17, captures 14; 4, white 21x14, captures 17; 5, black 6-9; "
              "5, white 19x10, captures 15; 6, black 9x18, captures 14; 6, white 10-6");
    EXPECT_EQ(HistoryText(game, 2), "last 2 moves: 6, black 9x18, captures 14; 6, white 10-6");
    // After a jump back, the moves that could be redone are not history.
    int board[BOARD_SIZE];
    TPlayer side;
    game.GoTo(3, board, &side);
    EXPECT_EQ(HistoryText(game), "last 3 moves: 1, black 11-15; 1, white 23-19; 2, black 8-11");
}

TEST(MoveHistory, ThePositionAfterAJumpIsNamedByItsMove) {
    Game game;
    Start(game);
    Play(game, {"11-15", "23-19", "8-11"});
    EXPECT_EQ(PositionText(game, 0), "position at the start");
    EXPECT_EQ(PositionText(game, 1), "position after 1. 11-15");
    EXPECT_EQ(PositionText(game, 2), "position after 1... 23-19");
    EXPECT_EQ(PositionText(game, 3), "position after 2. 8-11");
}

}  // namespace
