#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/position.h"

// The training set of the strong engine's network: quiet positions of self-play games, each
// seen from its side to move (the board turned half a turn for White, so that the side to move
// always plays up the board as Black does), with the game's result, a search score and, where
// the endgame databases know it, the exact result.
//
// File: a 16-byte header ("QDAT", uint32 version, uint32 record bytes, uint32 zero), then
// records of 24 bytes, little-endian, no padding.

namespace training_data {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kRecordBytes = 24;
constexpr uint32_t kHeaderBytes = 16;

// The four piece sets: own men, own kings, opponent's men, opponent's kings. Bit v - 1 of a
// set is view square v: the public square s when Black is to move, 33 - s when White is.
// Set k, bit v - 1 is the network's input k * 32 + v - 1.
enum Kind { kOwnMan, kOwnKing, kOpponentMan, kOpponentKing, kKinds };

// The result or exact value for the side to move.
constexpr int8_t kLoss = -1;
constexpr int8_t kDraw = 0;
constexpr int8_t kWin = 1;
constexpr int8_t kNotInDatabases = -128;

constexpr uint8_t kFlagScored = 1;  // score holds a search score

struct Record {
    uint32_t pieces[kKinds] = {};
    int16_t score = 0;               // side to move's search score, a man = 100
    int8_t result = kDraw;           // the game's result for the side to move
    int8_t exact = kNotInDatabases;  // the databases' value for the side to move
    uint16_t ply = 0;                // plies played in the game before the position
    uint8_t flags = 0;
    uint8_t reserved = 0;
};

// The position's piece sets from its side to move.
void ViewOf(const TPosition& position, uint32_t pieces[kKinds]);
// The position the sets describe, with Black (the side to move) to move.
void PositionOf(const uint32_t pieces[kKinds], TPosition& position);
int PieceCount(const Record& record);

// Writes the file whole; false with the reason in error.
bool WriteFile(const std::string& path, const std::vector<Record>& records, std::string& error);
// Reads a file written by WriteFile: false with the reason for a wrong header or size.
bool ReadFile(const std::string& path, std::vector<Record>& records, std::string& error);

}  // namespace training_data
