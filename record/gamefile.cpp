#include "record/gamefile.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "core/move.h"
#include "core/movegen.h"
#include "core/position.h"
#include "platform/services.h"
#include "record/game.h"

namespace {

const char FILE_TYPE_TEXT[] = "Quorl - checkers game file.";
static_assert(sizeof FILE_TYPE_TEXT - 1 == 27);

// The longest move a file may hold, in squares; its 0 follows.
const int MAX_FILE_MOVE = 29;

void WriteInt(std::ostream& out, std::uint32_t value) {
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF),
                           char((value >> 16) & 0xFF), char((value >> 24) & 0xFF)};
    out.write(bytes, 4);
}

bool ReadInt(std::istream& in, int& value) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    value = static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                      std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    return true;
}

// One byte, taken as a signed value.
bool ReadByte(std::istream& in, int& value) {
    const auto c = in.get();
    if (c == std::istream::traits_type::eof()) return false;
    value = static_cast<signed char>(static_cast<unsigned char>(c));
    return true;
}

}  // namespace

// The sums are kept modulo 2^32, as a 32-bit int wraps, so that no game can overflow them.
std::ostream& operator<<(std::ostream& out, const Game& game) {
    WriteInt(out, 1);
    WriteInt(out, static_cast<std::uint32_t>(game.initialSide));
    std::uint32_t sum = 0;
    for (int s = 10; s <= 44; s++) {
        const char b = static_cast<char>(game.initialBoard[s] & 0xFF);
        out.put(b);
        sum += static_cast<std::uint32_t>(static_cast<signed char>(b));
    }
    WriteInt(out, sum);
    WriteInt(out, static_cast<std::uint32_t>(game.moveCount));
    sum = 0;
    const GameNode* node = game.head->next;
    for (int i = 0; i < game.moveCount && node != nullptr; i++, node = node->next) {
        for (const int* m = node->move; *m != 0; m++) {
            const char b = static_cast<char>(*m & 0xFF);
            out.put(b);
            sum += static_cast<std::uint32_t>(static_cast<signed char>(b));
        }
        out.put(0);
    }
    WriteInt(out, sum);
    out.put('\n');
    out.flush();
    out.write(FILE_TYPE_TEXT, 27);
    return out;
}

// Bytes left in a stream that can tell; -1 for one that cannot (a pipe).
long long BytesLeft(std::istream& in) {
    const auto here = in.tellg();
    if (here < 0) return -1;
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    return end < here ? -1 : static_cast<long long>(end - here);
}

bool ReadGameFile(std::istream& in, Game& game, std::string& error) {
    game.Flush();
    // Every rejection leaves the record without moves and with its old initial position.
    auto reject = [&](const char* why) {
        game.Flush();
        error = why;
        return false;
    };
    const char* const early = "the file ends early";

    int value = 0;
    if (!ReadInt(in, value)) return reject(early);
    if (value != 1) return reject("unknown version");
    int side = 0;
    if (!ReadInt(in, side)) return reject(early);
    if (side != WHITE && side != BLACK) return reject("bad side to move");

    // The file gives entries 10 to 44; the border around them stays.
    int board[BOARD_SIZE];
    ClearBoard(board);
    std::uint32_t sum = 0;
    for (int s = 10; s <= 44; s++) {
        if (!ReadByte(in, board[s])) return reject(early);
        sum += static_cast<std::uint32_t>(board[s]);
    }
    if (!ReadInt(in, value)) return reject(early);
    if (value != static_cast<std::int32_t>(sum)) return reject("the board sum does not match");
    // A piece or EMPTY on every square, and the ghost squares stay off the board.
    for (int s = 10; s <= 44; s++) {
        if (board[s] < WKING || board[s] > BORDER) return reject("bad piece code on the board");
        if (IsGhostSquare(s) && board[s] != BORDER)
            return reject("a ghost square is not off the board");
        if (!IsGhostSquare(s) && board[s] == BORDER)
            return reject("a square of the board holds the border code");
    }

    int count = 0;
    if (!ReadInt(in, count)) return reject(early);
    if (count < 0) return reject("negative move count");
    // Each move takes at least three bytes, and the move sum four more.
    const long long left = BytesLeft(in);
    if (left >= 0 && count > (left - 4) / 3) return reject("more moves than the file can hold");

    // The moves as read, each with its 0; it grows only with what the file really holds.
    sum = 0;
    std::vector<int> squares;
    for (int i = 0; i < count; i++) {
        int n = 0;
        for (;;) {
            int b = 0;
            if (!ReadByte(in, b)) return reject(early);
            if (b == 0) break;
            if (n == MAX_FILE_MOVE) return reject("a move of more than 29 squares");
            sum += static_cast<std::uint32_t>(b);
            if (!IsPlayableSquare(b)) return reject("a move square off the board");
            squares.push_back(b);
            n++;
        }
        if (n < 2) return reject("a move of fewer than two squares");
        squares.push_back(0);
    }
    if (!ReadInt(in, value)) return reject(early);
    if (value != static_cast<std::int32_t>(sum)) return reject("the move sum does not match");

    // The sums hold; now every move must be one of the legal moves of its position, so that
    // replaying the record never puts on the board what no move made.
    TPosition replay;
    replay.Set(board, static_cast<TPlayer>(side));
    TMoveList list;
    for (size_t at = 0; at < squares.size(); at += size_t(MoveLength(&squares[at])) + 1) {
        const int* move = &squares[at];
        TMoveGenerator.MakeMoveList(replay.Board, replay.Turn, &list);
        bool legal = false;
        for (int k = 0; k < list.NumMoves && !legal; k++) legal = SameMove(list.Moves[k], move);
        if (!legal) return reject("a move that is not legal in its position");
        replay.Play(move);
    }

    game.initialSide = static_cast<TPlayer>(side);
    CopyBoard(game.initialBoard, board);
    for (size_t at = 0; at < squares.size(); at += size_t(MoveLength(&squares[at])) + 1)
        game.AddMove(&squares[at]);
    return true;
}

bool ReadGameFile(std::istream& in, Game& game) {
    std::string error;
    return ReadGameFile(in, game, error);
}

std::istream& operator>>(std::istream& in, Game& game) {
    if (!ReadGameFile(in, game)) game.CorruptedFile();
    return in;
}

void Game::CorruptedFile() {
    ShowMessageBox(
        "The file you tried to open contains errors.\nIt means:  the file is not a checkers game\n"
        "saved by Quorl  using binary format or it\nis corrupted.",
        "Information", MB_TASKMODAL | MB_ICONINFORMATION | MB_OK);
    Flush();
}
