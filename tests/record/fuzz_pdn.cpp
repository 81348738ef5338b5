// Fuzz target for the PDN reader: whatever the text, reading must stay inside its storage, a
// refused text must leave the record as it was with a printable reason, and an accepted game
// must come back the same through PDN and through the game file; so must every game of the
// text read as a collection, and the collection itself: written back untouched it is the text
// again, byte for byte, and written anew it reads as the same games.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/headless.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/pdn.h"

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

// A game read again after it was written anew: its start, moves and notes, and every tag it
// had but the two the writer makes its own (the result it decides, the position it writes).
bool SameGameRead(const TPdnGame& read, const TPdnGame& again) {
    if (!again.error.empty() || again.initialSide != read.initialSide) return false;
    if (std::memcmp(again.initialBoard, read.initialBoard, sizeof read.initialBoard) != 0)
        return false;
    if (again.moves != read.moves || again.notes != read.notes) return false;
    for (const TPdnTag& tag : read.tags) {
        if (tag.name == "Result" || tag.name == "FEN") continue;
        const std::string* value = again.Tag(tag.name);
        if (value == nullptr || *value != tag.value) return false;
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
    const std::vector<TPdnGame> games = ReadPdnGames(text);
    for (const TPdnGame& read : games) {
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
    if (!games.empty()) {
        std::ostringstream untouched;
        WritePdnCollection(games, untouched);
        Check(untouched.str() == text);
    }
    // Written anew as annotate and Save write it: each game read by the writer, each refused
    // one as it stood, all in their places.
    std::ostringstream anew;
    for (const TPdnGame& read : games) {
        if (!read.error.empty()) {
            WritePdnInPlace(read, anew);
            continue;
        }
        std::ostringstream one;
        WritePdnGame(read, one);
        WritePdnInPlace(read, one.str(), anew);
    }
    const std::vector<TPdnGame> reread = ReadPdnGames(anew.str());
    Check(reread.size() == games.size());
    for (size_t i = 0; i < games.size(); i++)
        Check(games[i].error.empty() ? SameGameRead(games[i], reread[i])
                                     : !reread[i].error.empty());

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
