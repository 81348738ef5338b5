// How much stack the thinking thread's deepest search really uses: the search runs on a
// thread whose stack is painted with a pattern, and the part no longer painted afterwards is
// what was used. Runs every iteration up to the last one (47 plies, as at the level Infinite)
// in endgames that reach it in seconds.
//   thinking_stack [PLIES [INDEX]]   the figures for the build it is made in: the last
//                                    iteration (47), one position only
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/movegen.h"
#include "core/position.h"
#include "engine/hashtable.h"
#include "engine/searcher.h"
#include "gui/thinking.h"

namespace {

const unsigned char PAINT = 0xa5;
int lastIteration = 47;

struct Position {
    const char* name;
    int white[12];
    int black[12];
    TPlayer side;
};

// Squares as internal numbers; K marks a king.
const int K = 100;
const Position POSITIONS[] = {
    {"one king each", {10 + K}, {44 + K}, BLACK},
    {"two kings against one", {10 + K}, {44 + K, 40 + K}, BLACK},
    {"king and man against two men", {24 + K, 14}, {33, 39}, WHITE},
    {"three kings against two", {10 + K, 12 + K, 21 + K}, {40 + K, 43 + K}, BLACK},
    {"four men each", {10, 11, 12, 13}, {41, 42, 43, 44}, BLACK},
};

struct Job {
    int board[BOARD_SIZE];
    TPlayer side;
    int deepest;
    int maxPly;
    double seconds;
};

void* Search(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    int move[MOVE_BUFFER_LENGTH];
    const auto start = std::chrono::steady_clock::now();
    TSearcher.timeLimit = 36000000;  // Infinite
    TSearcher.maxIterDepth = lastIteration;
    TSearcher.GetComputerMoveHash(job.board, job.side, move);
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    job.deepest = TSearcher.iterDepth;
    job.maxPly = TSearcher.maxPly;
    return nullptr;
}

void Setup(const Position& p, int* board) {
    ClearBoard(board);
    for (int s : p.white)
        if (s) board[s % K] = s > K ? WKING : WMAN;
    for (int s : p.black)
        if (s) board[s % K] = s > K ? BKING : BMAN;
}

// Bytes of the stack the search used, or -1 when no thread could run.
long Measure(Job& job, std::size_t size) {
    const long page = sysconf(_SC_PAGESIZE);
    // A guard page below the stack, as the system gives its threads.
    void* area =
        mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return -1;
    unsigned char* stack = static_cast<unsigned char*>(area) + page;
    mprotect(area, page, PROT_NONE);
    std::memset(stack, PAINT, size);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, size);
    pthread_t thread;
    long used = -1;
    if (pthread_create(&thread, &attributes, Search, &job) == 0) {
        pthread_join(thread, nullptr);
        std::size_t untouched = 0;
        while (untouched < size && stack[untouched] == PAINT) untouched++;
        used = long(size - untouched);
    }
    pthread_attr_destroy(&attributes);
    munmap(area, size + page);
    return used;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) lastIteration = std::atoi(argv[1]);
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;  // one position, by its index
    int index = -1;
    long most = 0;
    for (const Position& p : POSITIONS) {
        if (++index != only && only >= 0) continue;
        Job job{};
        Setup(p, job.board);
        job.side = p.side;
        HashTable->Flush();
        const long used = Measure(job, THINKING_STACK_SIZE);
        if (used < 0) {
            std::printf("%s: no thread\n", p.name);
            return 1;
        }
        if (used > most) most = used;
        std::fflush(stdout);
        std::printf("%-32s last iteration %2d plies, deepest ply %2d, %6.1f s: %7ld bytes\n",
                    p.name, job.deepest - 2, job.maxPly, job.seconds, used);
    }
    std::printf("most stack used: %ld bytes of %zu\n", most, THINKING_STACK_SIZE);
    return 0;
}
