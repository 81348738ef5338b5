/*
 * Turns positions into piece sets seen from the side to move and back, and saves and loads records
 * of them as one flat file. ViewOf and PositionOf do the board geometry, while WriteFile and
 * ReadFile handle the header and pass every record through Encode and Decode. Those two must agree
 * byte for byte, and a changed layout needs a new kVersion, because ReadFile tells layouts apart
 * by version and record size alone.
 */
#include "tools/data/trainingdata.h"

#include <bit>
#include <cstring>
#include <fstream>

#include "core/notation.h"
#include "core/safefile.h"

namespace training_data {

namespace {

void Put32(unsigned char* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Get32(const unsigned char* in) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= uint32_t(in[i]) << (8 * i);
    return value;
}

void Encode(const Record& r, unsigned char* out) {
    for (int k = 0; k < kKinds; k++) Put32(out + 4 * k, r.pieces[k]);
    // As uint16_t the score splits into plain bytes: -100 is 0xFF9C, stored as 9C FF, and Decode's
    // cast to int16_t gives -100 back.
    const auto score = static_cast<uint16_t>(r.score);
    out[16] = static_cast<unsigned char>(score);
    out[17] = static_cast<unsigned char>(score >> 8);
    out[18] = static_cast<unsigned char>(r.result);
    out[19] = static_cast<unsigned char>(r.exact);
    out[20] = static_cast<unsigned char>(r.ply);
    out[21] = static_cast<unsigned char>(r.ply >> 8);
    out[22] = r.flags;
    out[23] = r.reserved;
}

void Decode(const unsigned char* in, Record& r) {
    for (int k = 0; k < kKinds; k++) r.pieces[k] = Get32(in + 4 * k);
    r.score = static_cast<int16_t>(uint16_t(in[16] | in[17] << 8));
    r.result = static_cast<int8_t>(in[18]);
    r.exact = static_cast<int8_t>(in[19]);
    r.ply = static_cast<uint16_t>(in[20] | in[21] << 8);
    r.flags = in[22];
    r.reserved = in[23];
}

}  // namespace

void ViewOf(const TPosition& position, uint32_t pieces[kKinds]) {
    for (int k = 0; k < kKinds; k++) pieces[k] = 0;
    for (int s = 10; s <= 44; s++) {
        if (!IsPlayableSquare(s)) continue;
        const int code = position.Board[s];
        if (!IsPiece(code)) continue;
        const int square = PublicSquare(s);
        // Half a turn takes s to 33 - s, so with White to move public square 32 becomes view
        // square 1, which is bit 0.
        const int view = position.Turn == BLACK ? square : 33 - square;
        const bool own = BelongsTo(code, position.Turn);
        const bool king = code == WKING || code == BKING;
        // Relies on the order of Kind, where each king set follows its men: an opponent's king
        // gives 2 + 1 = 3.
        const int kind = (own ? kOwnMan : kOpponentMan) + (king ? 1 : 0);
        pieces[kind] |= 1u << (view - 1);
    }
}

// The sets don't tell who was to move, so a position viewed from White's side comes back turned,
// with the colours exchanged. If two sets share a square, the later kind overwrites the earlier.
void PositionOf(const uint32_t pieces[kKinds], TPosition& position) {
    ClearBoard(position.Board);
    position.Turn = BLACK;
    const int codes[kKinds] = {BMAN, BKING, WMAN, WKING};
    for (int k = 0; k < kKinds; k++)
        for (int v = 1; v <= 32; v++)
            if (pieces[k] & (1u << (v - 1))) position.Board[InternalSquare(v)] = codes[k];
}

int PieceCount(const Record& record) {
    int n = 0;
    for (uint32_t set : record.pieces) n += std::popcount(set);
    return n;
}

bool WriteFile(const std::string& path, const std::vector<Record>& records, std::string& error) {
    TSafeFile file;
    if (!file.Create(path, TSafeFile::FOLLOW_LINKS, error)) return false;
    unsigned char header[kHeaderBytes];
    std::memcpy(header, "QDAT", 4);
    Put32(header + 4, kVersion);
    Put32(header + 8, kRecordBytes);
    Put32(header + 12, 0);
    file.Write(header, sizeof header);
    // A few thousand records a write keeps the calls few and the buffer small.
    std::vector<unsigned char> buffer;
    buffer.reserve(4096 * kRecordBytes);
    for (size_t i = 0; i < records.size(); i++) {
        buffer.resize(buffer.size() + kRecordBytes);
        Encode(records[i], buffer.data() + buffer.size() - kRecordBytes);
        // Writes on a full batch or on the last record, so 5000 records go out as 4096 and then
        // 904. With no records the file is the header alone.
        if (buffer.size() == 4096 * kRecordBytes || i + 1 == records.size()) {
            file.Write(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    return file.Commit(error);
}

bool ReadFile(const std::string& path, std::vector<Record>& records, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The size is tested first because the comparison and the Get32 calls below read header bytes
    // without a check of their own.
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), "QDAT", 4) != 0) {
        error = path + ": not a training data file";
        return false;
    }
    if (Get32(bytes.data() + 4) != kVersion || Get32(bytes.data() + 8) != kRecordBytes) {
        error = path + ": a training data file of another version";
        return false;
    }
    if ((bytes.size() - kHeaderBytes) % kRecordBytes != 0) {
        error = path + ": cut short inside a record";
        return false;
    }
    const size_t count = (bytes.size() - kHeaderBytes) / kRecordBytes;
    // The caller's vector is replaced only here, after all the checks, so a refused file leaves it
    // as it was. A file of 64 bytes gives (64 - 16) / 24 = 2 records.
    records.assign(count, Record{});
    for (size_t i = 0; i < count; i++)
        Decode(bytes.data() + kHeaderBytes + i * kRecordBytes, records[i]);
    return true;
}

}  // namespace training_data
