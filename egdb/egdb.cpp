#include "egdb.h"

#include <sys/stat.h>

TEgdb::TEgdb() : byCode(EGDB_KEY_COUNT, nullptr) {}

TEgdb::~TEgdb() = default;

void TEgdb::Close() {
    slices.clear();
    byCode.assign(EGDB_KEY_COUNT, nullptr);
    maxPieces = 0;
}

int TEgdb::Open(const std::string& dir, std::vector<std::string>& problems) {
    Close();
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problems.push_back("egdb: no folder " + dir);
        return 0;
    }
    for (int pieces = 1; pieces <= EGDB_MAX_PIECES; pieces++) {
        const std::vector<TSliceKey> keys = EgdbSlices(pieces);
        bool any = false;
        for (const TSliceKey& key : keys)
            if (::stat(SlicePath(dir, key).c_str(), &info) == 0) any = true;
        if (!any) break;
        maxPieces = pieces;
        for (const TSliceKey& key : keys) {
            auto slice = std::make_unique<TSlice>(key);
            std::string why;
            const std::string path = SlicePath(dir, key);
            if (!ReadSliceFile(path, key, slice->index.Size(), slice->values, why)) {
                problems.push_back("egdb: slice " + path + " " + why + ", not used");
                continue;
            }
            byCode[size_t(key.Code())] = slice.get();
            slices.push_back(std::move(slice));
        }
    }
    return maxPieces;
}

TEgdbValue TEgdb::Probe(const int* board, TPlayer player, int* distance) const {
    if (distance) *distance = 0;
    TEgdbPosition position;
    if (!EgdbFromBoard(board, player, position)) return EGDB_UNKNOWN;
    const TSliceKey& key = position.key;
    if (key.Pieces() > maxPieces) return EGDB_UNKNOWN;
    if (key.moverMen + key.moverKings == 0) return EGDB_LOSS;
    const TSlice* slice = byCode[size_t(key.Code())];
    if (slice == nullptr) return EGDB_UNKNOWN;
    const uint8_t code = slice->values[size_t(slice->index.Index(position))];
    if (distance) *distance = EgdbDistanceOf(code);
    return EgdbValueOf(code);
}
