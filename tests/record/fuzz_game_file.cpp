// Fuzz target for the game file reader: whatever the bytes, reading must stay inside its
// storage, a rejected file must leave the record's initial position alone, and an accepted
// file must write back to the very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "core/movegen.h"
#include "platform/headless.h"
#include "record/game.h"
#include "record/gamefile.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    headless::Reset();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Game game;
    int before[BOARD_SIZE];
    for (int i = 0; i < BOARD_SIZE; i++) before[i] = BORDER;
    before[24] = WKING;
    before[33] = BMAN;
    before[12] = EMPTY;
    game.InitGame(before, WHITE);
    int move[] = {24, 28, 0};
    game.AddMove(move);

    std::istringstream in(bytes, std::ios::binary);
    in >> game;
    const bool rejected = !headless::ShownBoxes().empty();

    if (rejected) {
        Check(headless::ShownBoxes().size() == 1);
        Check(game.moveCount == 0 && game.position == 0 && game.current == game.head);
        Check(game.head->next == nullptr && game.initialSide == WHITE);
        Check(std::memcmp(game.initialBoard, before, sizeof before) == 0);
        return 0;
    }

    // Accepted: the record writes back the bytes it read, up to the move sum.
    std::ostringstream out(std::ios::binary);
    out << game;
    const std::string written = out.str();
    const std::size_t read = written.size() - 28;
    Check(read <= size && written.compare(0, read, bytes, 0, read) == 0);
    Check(game.position == game.moveCount);

    // Every position of the game can be rebuilt and handed to the rules.
    int board[BOARD_SIZE];
    TPlayer side;
    TMoveList list;
    for (int n = game.moveCount; n >= 0; n -= 1 + game.moveCount / 8) {
        game.GoTo(n, board, &side);
        Check(game.position == n);
        for (int i : {0, 9, 18, 27, 36, 45, 54}) Check(board[i] == BORDER);
        TMoveGenerator.MakeMoveList(board, side, &list);
        Check(list.NumMoves >= 0 && list.NumMoves <= MOVES_PER_LIST);
        TMoveGenerator.NoMovesLeft(board, side);
        TMoveGenerator.TestPos(board, side);
    }
    return 0;
}
