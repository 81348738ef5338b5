#pragma once

#include "core/board.h"
#include "core/flavour.h"
#include "core/move.h"

// Capacities differ per program; the build sets them (see core/CMakeLists.txt).
#ifndef CORE_MOVES_PER_LIST
#define CORE_MOVES_PER_LIST MAX_MOVES_PER_POSITION
#endif
#ifndef CORE_MOVE_LENGTH
#define CORE_MOVE_LENGTH MAX_MOVE_LENGTH
#endif
#ifndef CORE_SEQUENCE_LENGTH
#define CORE_SEQUENCE_LENGTH 64
#endif

inline namespace CORE_FLAVOUR {

const int MOVES_PER_LIST = CORE_MOVES_PER_LIST;
const int MOVE_BUFFER_LENGTH = CORE_MOVE_LENGTH;
const int SEQUENCE_LENGTH = CORE_SEQUENCE_LENGTH;

// The legal moves of one position. Owns its move buffers; moves are handed out as
// pointers into them, valid until the list is filled again.
class TMoveList {
  public:
    TMoveList();
    ~TMoveList();
    TMoveList(const TMoveList&) = delete;
    TMoveList& operator=(const TMoveList&) = delete;

#ifdef CORE_POINTERS_IN_LIST
    int* Moves[MOVES_PER_LIST];
#else
    int** Moves;
#endif
    int NumMoves;
    bool IsCapture;
};

#ifdef CORE_HAS_TESTPOS
// What TestPos finds for the side to move: no move at all, a capture (which is compulsory), or
// plain steps only.
enum TTestPosAnswer { TEST_POS_NO_MOVE = 0, TEST_POS_CAPTURE = 1, TEST_POS_STEPS = 2 };
#endif

class TMoveGenerator {
  public:
    // Constant-initialised, so the generator exists before any other static object.
    constexpr TMoveGenerator()
        : Directions{+4, +5, -5, -4, +4, +5},
          CurrentMove{},
          MoveLength(0),
          Board(nullptr),
          Player(WHITE),
          List(nullptr) {}

    void InitBoard(int* board);
    void MakeMoveList(int* board, TPlayer player, TMoveList* list);
    void MakeMoveListAux(int square, int depth);
    void SaveMove();
    void MakeMove(const int* move, int* board);
    bool NoMovesLeft(int* board, TPlayer player);
#ifdef CORE_HAS_TESTPOS
    // One of the TEST_POS_ answers below, as a plain int.
    int TestPos(int* board, TPlayer player);
#endif

    int Directions[6];
    int CurrentMove[SEQUENCE_LENGTH];
    int MoveLength;
    int* Board;
    TPlayer Player;
    TMoveList* List;
};

// A sequence holds the origin and two entries per jump; with at most 31 opposing pieces on
// 32 squares it never exceeds 63 entries plus the terminator.
static_assert(SEQUENCE_LENGTH >= 64, "sequence buffer too small for the longest capture");

// The program's one generator bears its class's name.
extern class TMoveGenerator TMoveGenerator;

}  // namespace CORE_FLAVOUR
