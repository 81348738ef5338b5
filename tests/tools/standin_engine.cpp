// A stand-in engine for the match runner's tests. It speaks just enough of the line protocol
// and misbehaves as its argument says:
//   first    plays the first legal move the generator lists
//   crash    aborts when asked for a move
//   exit     ends with status 3 when asked for a move
//   close    closes its output when asked for a move and waits
//   illegal  answers a move that is not legal (a Black man onto its own man)
//   garbage  answers a move that is not move text at all
//   silent   never answers go
//   unready  ends when asked isready, before the game
// A second argument "talk" has it write on its standard error as well: a line in two parts at
// start-up, a line with an escape character at each isready, and words without a line end
// before it ends, by quit or by its fault.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"

namespace {

bool SetPosition(const std::string& line, TPosition& position) {
    std::string rest = line.substr(9);
    std::string word;
    size_t at = 0;
    auto next = [&]() {
        while (at < rest.size() && rest[at] == ' ') at++;
        const size_t end = rest.find(' ', at);
        word = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? rest.size() : end;
        return !word.empty();
    };
    next();
    std::string why;
    if (word == "startpos") {
        StartPosition(position);
    } else if (word != "fen" || !next() || !ParseFen(word, position, why)) {
        return false;
    }
    if (next() && word == "moves") {
        TMoveList list;
        while (next()) {
            TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
            int* move = nullptr;
            if (MatchMove(word, list, &move) != TMoveMatch::Found) return false;
            TMoveGenerator.MakeMove(move, position.Board);
            position.Turn = Other(position.Turn);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "first";
    const bool talk = argc > 2 && std::strcmp(argv[2], "talk") == 0;
    if (talk) {
        std::fputs("standin sta", stderr);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::fputs("rting\n", stderr);
    }
    auto lastWords = [&]() {
        if (talk) std::fputs(("standin " + mode + " ends").c_str(), stderr);
    };
    TPosition position;
    StartPosition(position);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") {
            lastWords();
            return 0;
        }
        if (line == "isready") {
            if (mode == "unready") return 0;
            if (talk) std::fputs("ready \x1b[1m\n", stderr);
            std::printf("readyok\n");
        } else if (line.rfind("position ", 0) == 0) {
            if (!SetPosition(line, position)) std::printf("error bad position\n");
        } else if (line.rfind("go", 0) == 0) {
            if (mode == "crash" || mode == "exit") lastWords();
            if (mode == "crash") std::abort();
            if (mode == "exit") return 3;
            if (mode == "close") {
                std::fclose(stdout);
                std::this_thread::sleep_for(std::chrono::hours(1));
            }
            if (mode == "silent") continue;
            if (mode == "illegal") {
                std::printf("bestmove 1-5\n");
            } else if (mode == "garbage") {
                std::printf("bestmove \x01hello\n");
            } else {
                TMoveList list;
                TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
                std::printf("info thinking\nbestmove %s\n",
                            list.NumMoves == 0 ? "none" : FullMoveText(list.Moves[0]).c_str());
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
