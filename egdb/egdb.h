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
    // receives the moves to conversion in plies of a win or loss where the distance files keep
    // it (EGDB_KEPT_MTC or more), else 0, and level the plan level of the position's unit
    // (plan.h; every conversion leads to a lower one).
    TEgdbValue Probe(const int* board, TPlayer player, int* distance = nullptr,
                     int* level = nullptr) const;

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
        int level = 0;
        // Name its blocks in the cache: the opening, and its number within the opening.
        uint64_t opening = 0;
        uint64_t number = 0;
    };
    TEgdbValue ProbeBits(const TEgdbBits& bits, int* distance, int* level = nullptr) const;
    TEgdbValue ProbeCaptures(const TEgdbBits& bits) const;

    std::vector<std::unique_ptr<TSlice>> slices;
    std::vector<const TSlice*> byCode;  // EGDB_KEY_COUNT entries; null where unusable
    int maxPieces = 0;
};
