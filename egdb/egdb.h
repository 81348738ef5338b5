#pragma once

#include <memory>
#include <string>
#include <vector>

#include "index.h"
#include "slicefile.h"

// The endgame databases, read into memory once. After Open the object is only read, so any
// number of threads may probe it at once.
class TEgdb {
  public:
    TEgdb();
    ~TEgdb();
    TEgdb(const TEgdb&) = delete;
    TEgdb& operator=(const TEgdb&) = delete;

    // Reads every slice in dir for each number of pieces of which any slice is there. A
    // missing, short or damaged slice is named in `problems` and left unused; the rest serve.
    // Returns the largest number of pieces found (0: none).
    int Open(const std::string& dir, std::vector<std::string>& problems);
    void Close();

    int MaxPieces() const { return maxPieces; }
    // Result for the side to move; EGDB_UNKNOWN outside the databases. distance, when given,
    // receives the plies to the next conversion (see slicefile.h) of a win or loss.
    TEgdbValue Probe(const int* board, TPlayer player, int* distance = nullptr) const;

  private:
    struct TSlice {
        explicit TSlice(const TSliceKey& key) : index(key) {}
        TSliceIndex index;
        std::vector<uint8_t> values;
    };
    std::vector<std::unique_ptr<TSlice>> slices;
    std::vector<const TSlice*> byCode;  // EGDB_KEY_COUNT entries; null where unusable
    int maxPieces = 0;
};
