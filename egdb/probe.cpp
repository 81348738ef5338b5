#include "egdb/probe.h"

#include <algorithm>

#include "egdb/blockfile.h"
#include "egdb/egdb.h"

namespace egdb_installed {
int Pieces = 0;
}

namespace {

// The program's own databases, opened by EgdbInstall(dir).
TEgdb Databases;
const TEgdb* Installed = nullptr;

}  // namespace

void EgdbInstall(const TEgdb* databases) {
    Installed = databases != nullptr && databases->MaxPieces() > 0 ? databases : nullptr;
    egdb_installed::Pieces = Installed ? Installed->MaxPieces() : 0;
}

int EgdbInstall(const std::string& dir, std::vector<std::string>& problems) {
    // Uninstalled first, so that Installed does not point at Databases while Open changes it.
    EgdbInstall(nullptr);
    const int pieces = Databases.Open(dir, problems);
    EgdbInstall(&Databases);
    return pieces;
}

TEgdbResult EgdbProbe(const int* board, TPlayer player) {
    TEgdbResult result;
    if (Installed != nullptr)
        result.value = Installed->Probe(board, player, &result.distance, &result.level);
    return result;
}

int EgdbBelowTop(const TEgdbResult& result, int rootLevel) {
    // Levels come down by eights, each eight worth half as much a level as the one before:
    // every level counts, the first ones most.
    static const int STEP[8] = {96, 48, 24, 12, 6, 3, 2, 1};
    const int down = std::clamp(rootLevel - result.level, 0, 64);
    int bonus = 0;
    for (int i = 0; i < down; i++) bonus += STEP[i / 8];
    const int distance = result.distance > 0 ? result.distance : EGDB_KEPT_MTC - 1;
    return std::min(distance, STEP[0] - 1) + (8 * (96 + 48 + 24 + 12 + 6 + 3 + 2 + 1) - bonus);
}
