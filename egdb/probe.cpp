#include "egdb/probe.h"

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
