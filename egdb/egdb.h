#pragma once

#include <memory>
#include <string>
#include <vector>

#include "egdb/blockfile.h"
#include "egdb/index.h"
#include "egdb/slicefile.h"

// The endgame databases, read block by block as probes ask for them, through the program's
// block cache (cache.h). After Open the object is only read, so any number of threads may
// probe it at once.
class TEgdb {
  public:
    TEgdb();
    ~TEgdb();
    TEgdb(const TEgdb&) = delete;
    TEgdb& operator=(const TEgdb&) = delete;

    // Opens every slice in dir for each number of pieces of which any slice is there, checking
    // each win/loss/draw file whole. A missing, short or damaged slice is named in `problems`
    // and left unused; the rest serve. A folder of databases in the older one-file format is
    // refused with a line asking for a rebuild. Returns the largest number of pieces found
    // (0: none).
    int Open(const std::string& dir, std::vector<std::string>& problems);
    void Close();

    int MaxPieces() const { return maxPieces; }
    // Result for the side to move; EGDB_UNKNOWN outside the databases. distance, when given,
    // receives the plies to the end of the game with best play of a win or loss, or 0 where
    // the distance files are missing.
    TEgdbValue Probe(const int* board, TPlayer player, int* distance = nullptr) const;

    // For tests: the count of openings so far, which names the blocks of the next one; lets a
    // test take it where a narrower count would wrap.
    static void SetOpeningsForTest(uint64_t count);

  private:
    struct TSlice {
        explicit TSlice(const TSliceKey& key) : index(key) {}
        TSliceIndex index;
        TBlockFile wld;
        TBlockFile distances;
        bool hasDistances = false;
        // Name its blocks in the cache: the opening, and its number within the opening.
        uint64_t opening = 0;
        uint64_t number = 0;
    };
    TEgdbValue ProbeBits(const TEgdbBits& bits, int* distance) const;
    TEgdbValue ProbeCaptures(const TEgdbBits& bits, int* distance) const;

    std::vector<std::unique_ptr<TSlice>> slices;
    std::vector<const TSlice*> byCode;  // EGDB_KEY_COUNT entries; null where unusable
    int maxPieces = 0;
};
