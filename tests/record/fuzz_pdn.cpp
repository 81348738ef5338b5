// Fuzz target for the PDN reader: whatever the text, reading must stay inside its storage, a
// refused text must leave the record as it was with a printable reason, and an accepted game
// must come back the same through PDN and through the game file; so must every game of the
// text read as a collection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "gamefile.h"
#include "headless.h"
#include "pdn.h"
#include "record/game.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool SameRecord(const Game& a, const Game& b) {
    if (a.initialSide != b.initialSide || a.moveCount != b.moveCount) return false;
    if (std::memcmp(a.initialBoard, b.initialBoard, sizeof a.initialBoard) != 0) return false;
    for (const GameNode *p = a.head->next, *q = b.head->next; p != nullptr || q != nullptr;
         p = p->next, q = q->next) {
        if (p == nullptr || q == nullptr) return false;
        int i = 0;
        while (p->move[i] != 0 && p->move[i] == q->move[i]) i++;
        if (p->move[i] != q->move[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    headless::Reset();
    const std::string text(reinterpret_cast<const char*>(data), size);

    Game game;
    int before[BOARD_SIZE];
    for (int i = 0; i < BOARD_SIZE; i++) before[i] = BORDER;
    for (int s : {10, 11, 12, 13, 24, 33}) before[s] = EMPTY;
    before[24] = WKING;
    before[33] = BMAN;
    game.InitGame(before, WHITE);
    int move[] = {24, 28, 0};
    game.AddMove(move);

    // The collection: each game read comes back the same through PDN, notes and all; each
    // one refused says why in printable text.
    for (const TPdnGame& read : ReadPdnGames(text)) {
        if (!read.error.empty()) {
            for (const char c : read.error) Check(c >= 0x20 && c < 0x7f);
            continue;
        }
        std::ostringstream written;
        WritePdnGame(read, written);
        std::istringstream writtenIn(written.str());
        TPdnGame again;
        std::string why;
        Check(ReadPdn(writtenIn, again, why));
        Check(again.moves == read.moves && again.notes == read.notes);
    }

    std::istringstream in(text);
    std::string error;
    if (!ReadPdn(in, game, error)) {
        Check(!error.empty());
        for (const char c : error) Check(c >= 0x20 && c < 0x7f);
        Check(game.moveCount == 1 && game.initialSide == WHITE);
        Check(std::memcmp(game.initialBoard, before, sizeof before) == 0);
        Check(headless::ShownBoxes().empty());
        return 0;
    }
    Check(game.position == game.moveCount);

    // Through PDN again.
    std::ostringstream pdn;
    WritePdn(game, pdn);
    std::istringstream pdnIn(pdn.str());
    Game again;
    Check(ReadPdn(pdnIn, again, error));
    Check(SameRecord(game, again));

    // Through the game file, which replays and checks every move.
    std::ostringstream file(std::ios::binary);
    file << game;
    std::istringstream fileIn(file.str(), std::ios::binary);
    Game read;
    Check(ReadGameFile(fileIn, read, error));
    Check(SameRecord(game, read));
    Check(headless::ShownBoxes().empty());
    return 0;
}
