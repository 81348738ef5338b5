/*
 * Runs a checkers game between two sides, each a person or the computer, over standard input and
 * output. The options dialogue fills settings indexed by TPlayer; the loop then shows the board,
 * obtains a move from a typed number or from the shared searcher, plays it and tests whether the
 * opponent can reply. Both sources write into the same move buffer, so the loop treats them alike
 * afterwards. End of input at a prompt exits the process directly.
 */
#include "console/game.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "console/input.h"
#include "console/searcher.h"
#include "core/movegen.h"

namespace {

// The answers of the options dialogue: whole lines, or blank-delimited words in the DOS
// dialect, where several answers may stand on one line.
void ReadAnswer(char* buf) {
#ifdef CHECKERS_DOS
    const bool got = ReadWord(stdin, buf, INPUT_BUFFER_LENGTH);
#else
    const bool got = ReadLine(stdin, buf, INPUT_BUFFER_LENGTH);
#endif
    if (!got) EndProgram();
}

// Reads the move number until it lies within 0..numMoves, printing the prompt each time.
int ReadMoveNumber(int numMoves) {
    for (;;) {
#ifdef CHECKERS_DOS
        std::printf("\n(0 exits) make move #?");
#else
        std::printf("\n(0 exits) which move[%d..%d]?", 1, numMoves);
#endif
        int number = -1;
        const TReadResult r = ReadNumber(stdin, &number);
        if (r == END_OF_INPUT) EndProgram();
        if (r == NUMBER_READ && number >= 0 && number <= numMoves) return number;
    }
}

}  // namespace

void EndProgram() {
    std::fflush(stdout);
    std::exit(0);
}

// White starts as the computer and Black as the human, both at depth 5; a side made human in the
// dialogue keeps its old depth.
TGame::TGame()
    : TPosition{}, MoveNumber(0), Names{"WHITE", "BLACK"}, IsComputer{1, 0}, Depth{5, 5} {
    TMoveGenerator.InitBoard(Board);
    Turn = BLACK;
}

void TGame::Options() {
    char answer[INPUT_BUFFER_LENGTH];
    std::printf("Game options\n\n");
    const TPlayer order[] = {BLACK, WHITE};
    for (TPlayer side : order) {
        std::printf("%s Player=Human/Computer H/C?", Names[side]);
        char kind;
        do {
            ReadAnswer(answer);
            // Only the first letter counts, in either case; an empty line yields the terminating
            // zero, and another answer is read.
            kind = char(std::toupper(static_cast<unsigned char>(answer[0])));
        } while (kind != 'H' && kind != 'C');
        IsComputer[side] = kind == 'C' ? 1 : 0;
        if (IsComputer[side]) {
            std::printf("Search depth(1-10)?");
            int depth;
            do {
                ReadAnswer(answer);
                // Text without digits converts to 0, which is outside 1..10 and so is refused.
                depth = ToNumber(answer);
            } while (depth < 1 || depth > 10);
            Depth[side] = depth;
        }
    }
}

void TGame::Play() {
    int move[MAX_MOVE_LENGTH];
    char text[128];
    for (;;) {
        // Counts single turns: Black's first move is 1 and White's reply is 2.
        MoveNumber++;
        ShowBoard(Board);
        std::printf("\n %d) %s to move\n", MoveNumber, Names[Turn]);
        if (!IsComputer[Turn]) {
            GetHumanMove(Board, Turn, move);
            TSearcher.MoveToStr(move, text);
            std::printf("\n%s plays %s\n", Names[Turn], text);
        } else {
            // One searcher serves both sides, whose depths may differ, so the depth is set before
            // each search.
            TSearcher.SetSearchDepth(Depth[Turn]);
            TSearcher.GetComputerMove(Board, Turn, move);
            std::printf("\n%s\n", TSearcher.GetMoveInfoStr());
        }
        // The qualifier is needed because TGame::Play hides the base method. Turn passes to the
        // opponent here, so the test below asks about the side that must reply.
        TPosition::Play(move);
        if (TMoveGenerator.NoMovesLeft(Board, Turn)) break;
        std::printf("\n\nHit enter");
        // After a human move, the rest of the typed line left by ReadNumber satisfies this at
        // once.
        if (!SkipLine(stdin)) EndProgram();
        std::printf("\n\n");
    }
    // The side to move has no move left: the one that moved last has won.
    std::printf("%s wins", Names[Other(Turn)]);
}

char PtC(int code) {
    switch (code) {
        case WKING:
            return 'W';
        case BKING:
            return 'B';
        case WMAN:
            return 'w';
        case BMAN:
            return 'b';
        default:
            return '-';
    }
}

void ShowBoard(int* board) {
    const int* b = board;
    std::printf("    White\n");
    // Indices rise as public numbers fall: 10 is square 32 and 44 is square 1. The border cells
    // 18, 27 and 36 are passed over.
    std::printf("  %c   %c   %c   %c     32  31  30  29\n", PtC(b[10]), PtC(b[11]), PtC(b[12]),
                PtC(b[13]));
    std::printf("%c   %c   %c   %c     28  27  26  25\n", PtC(b[14]), PtC(b[15]), PtC(b[16]),
                PtC(b[17]));
    std::printf("  %c   %c   %c   %c     24  23  22  21\n", PtC(b[19]), PtC(b[20]), PtC(b[21]),
                PtC(b[22]));
    std::printf("%c   %c   %c   %c     20  19  18  17\n", PtC(b[23]), PtC(b[24]), PtC(b[25]),
                PtC(b[26]));
    std::printf("  %c   %c   %c   %c     16  15  14  13\n", PtC(b[28]), PtC(b[29]), PtC(b[30]),
                PtC(b[31]));
    std::printf("%c   %c   %c   %c     12  11  10   9\n", PtC(b[32]), PtC(b[33]), PtC(b[34]),
                PtC(b[35]));
    std::printf("  %c   %c   %c   %c      8   7   6   5\n", PtC(b[37]), PtC(b[38]), PtC(b[39]),
                PtC(b[40]));
    std::printf("%c   %c   %c   %c     4    3   2   1\n", PtC(b[41]), PtC(b[42]), PtC(b[43]),
                PtC(b[44]));
    std::printf("    Black\n");
}

void GetHumanMove(int* board, TPlayer player, int* moveOut) {
    int number;
    {
        TMoveList list;
        TMoveGenerator.MakeMoveList(board, player, &list);
        char text[128];
        for (int i = 0; i < list.NumMoves; i++) {
            std::printf("%d)%s  ", i + 1, TSearcher.MoveToStr(list.Moves[i], text));
            // The first row gets five moves, since i is 4 at the first break, and later rows four.
            if (i != 0 && i % 4 == 0) std::printf("\n");
        }
        number = ReadMoveNumber(list.NumMoves);
        // Shown numbers start at 1 and the list at 0; the copy is made here because the list dies
        // with this block.
        if (number != 0) TSearcher.CopyMove(moveOut, list.Moves[number - 1]);
    }
    // Leaving only after the list is gone keeps the exit free of leaks.
    if (number == 0) EndProgram();
}
