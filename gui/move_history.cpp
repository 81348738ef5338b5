// The moves of the game numbered and annotated, for the move list and the screen reader.
#include "gui/move_history.h"

#include <algorithm>

#include "core/move.h"
#include "core/movetext.h"
#include "gui/board_speech.h"
#include "record/game.h"
#include "record/pdn.h"

namespace {

// The marks a numeric glyph stands for; empty for the others.
std::string GlyphMarks(const std::string& glyph) {
    // The digit after the dollar sign is the index: "$3" gives marks[3], "!!". Slot 0 only keeps
    // the indices aligned, since the test below lets through '1' to '6' alone; "$10" fails on its
    // length.
    static const char* const marks[] = {"", "!", "?", "!!", "??", "!?", "?!"};
    if (glyph.size() != 2 || glyph[0] != '$' || glyph[1] < '1' || glyph[1] > '6') return "";
    return marks[glyph[1] - '0'];
}

// Other runs of marks, such as "!!!" written after a move, come back unchanged.
std::string MarksSpoken(const std::string& marks) {
    if (marks == "!") return "good move";
    if (marks == "?") return "mistake";
    if (marks == "!!") return "very good move";
    if (marks == "??") return "blunder";
    if (marks == "!?") return "interesting move";
    if (marks == "?!") return "dubious move";
    return marks;
}

// A comment's text on one line: braces or the semicolon taken off, every run of blanks and
// control characters one space.
std::string CommentText(const std::string& note) {
    std::string inner = note;
    if (!inner.empty() && inner.front() == '{') {
        inner.erase(0, 1);
        // The closing brace is taken off only if it is there. A lone "{" leaves an empty text,
        // which TakeNotes then drops.
        if (!inner.empty() && inner.back() == '}') inner.pop_back();
    } else if (!inner.empty() && inner.front() == ';') {
        inner.erase(0, 1);
    }
    std::string out;
    for (char c : inner) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
        // negative and pass for blanks.
        const bool blank = static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
        if (blank) {
            // A blank is added only after a non-blank, so leading ones vanish and a run gives one
            // space; the loop below removes the last. "{ good   try }" becomes "good try".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The comments and glyphs of one place of the game read; variations are other lines of play
// and stay out of the list.
void TakeNotes(const std::vector<std::string>& notes, TMoveEntry& entry) {
    for (const std::string& note : notes) {
        if (note.empty()) continue;
        if (note[0] == '{' || note[0] == ';') {
            std::string text = CommentText(note);
            if (!text.empty()) entry.comments.push_back(std::move(text));
        } else if (note[0] == '$' && entry.marks.empty()) {
            // The first glyph that yields marks wins. One without marks, such as "$7", leaves the
            // field empty for the next, and marks already taken from the written move are kept.
            entry.marks = GlyphMarks(note);
        }
    }
}

std::string WrittenMarks(const std::string& written) {
    // Walks back over the trailing marks: "11-15!?" gives "!?", and a move without marks gives an
    // empty string, as substr may start at the very end.
    size_t end = written.size();
    while (end > 0 && (written[end - 1] == '!' || written[end - 1] == '?')) end--;
    return written.substr(end);
}

bool SameStart(const Game& record, const TPdnGame& read) {
    // Moves are matched by index from the start, so both the side to move and the whole board
    // array must agree first.
    return record.initialSide == read.initialSide &&
           std::equal(record.initialBoard, record.initialBoard + BOARD_SIZE, read.initialBoard);
}

// Number and side of the move that brings the game to ply, from the first position's side.
void Place(const Game& record, int ply, TMoveEntry& entry) {
    // Counts half moves from Black's place in pair 1. With Black starting, ply 3 gives half 2:
    // number 2, Black. With White starting, ply 1 gives half 1: number 1, White, and Black's place
    // in that pair stays empty. ply must be at least 1.
    const int half = ply - 1 + (record.initialSide == WHITE ? 1 : 0);
    entry.ply = ply;
    entry.number = half / 2 + 1;
    entry.side = half % 2 == 0 ? BLACK : WHITE;
}

std::string Numbered(const TMoveEntry& entry) {
    return std::to_string(entry.number) + (entry.side == BLACK ? ". " : "... ") + entry.move;
}

}  // namespace

// The result begins with one default entry for the start, so entries[i] stands for the position
// after i moves; the move list relies on that index. A game read with an error or from another
// start is dropped as a whole.
std::vector<TMoveEntry> MoveEntries(const Game& record, const TPdnGame* read) {
    if (read != nullptr && (!read->error.empty() || !SameStart(record, *read))) read = nullptr;
    std::vector<TMoveEntry> entries(1);
    if (read != nullptr && !read->notes.empty()) TakeNotes(read->notes[0], entries[0]);
    int ply = 0;
    // The head node stands for the start and carries no move to list, so the walk begins at its
    // successor.
    for (const GameNode* n = record.head->next; n != nullptr; n = n->next) {
        TMoveEntry entry;
        Place(record, ++ply, entry);
        entry.move = FullMoveText(n->move);
        entry.spoken = MoveSpoken(n->move);
        const size_t i = size_t(ply - 1);
        // Once a move differs, or the game read has run out, read stays null for the rest of the
        // loop: later moves get no notes, while earlier entries keep theirs.
        if (read != nullptr &&
            (i >= read->moves.size() || !SameMove(n->move, read->moves[i].data())))
            read = nullptr;  // the game went another way from here
        if (read != nullptr) {
            // Written marks are taken before the notes, which gives them precedence over a glyph.
            // The notes are indexed by ply, not i, because notes[0] belongs to the place before
            // the first move.
            if (i < read->written.size()) entry.marks = WrittenMarks(read->written[i]);
            if (size_t(ply) < read->notes.size()) TakeNotes(read->notes[size_t(ply)], entry);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string EntryText(const TMoveEntry& entry, bool followsItsPair) {
    std::string text = entry.ply == 0                          ? "start"
                       : followsItsPair && entry.side == WHITE ? entry.move
                                                               : Numbered(entry);
    text += entry.marks;
    for (const std::string& comment : entry.comments) text += " {" + comment + "}";
    return text;
}

std::string EntrySpoken(const TMoveEntry& entry) {
    std::string text = entry.ply == 0 ? "start of the game"
                                      : std::to_string(entry.number) + ", " + SideName(entry.side) +
                                            " " + entry.spoken;
    if (!entry.marks.empty()) text += ", " + MarksSpoken(entry.marks);
    for (const std::string& comment : entry.comments) text += "; comment: " + comment;
    return text;
}

// ply should not exceed the number of recorded moves: number and side are worked out from ply, but
// the move text comes from the node the walk reaches.
std::string PositionText(const Game& record, int ply) {
    if (ply <= 0) return "position at the start";
    const GameNode* n = record.head;
    for (int i = 0; i < ply && n->next != nullptr; i++) n = n->next;
    TMoveEntry entry;
    Place(record, ply, entry);
    entry.move = FullMoveText(n->move);
    return "position after " + Numbered(entry);
}

std::string HistoryText(const Game& record, int count) {
    const int last = record.position;
    // At position 12 with a count of 10, first is 3 and plies 3 to 12 are told. With fewer moves
    // than count, max keeps first at 1. Moves recorded after the current position are left out.
    const int first = std::max(1, last - count + 1);
    if (last < 1) return "no move yet";
    std::string text =
        last == first ? "last move: " : "last " + std::to_string(last - first + 1) + " moves: ";
    const GameNode* n = record.head;
    for (int ply = 1; ply <= last && n->next != nullptr; ply++) {
        n = n->next;
        // The walk has to start at the head, so earlier moves are passed over without text.
        if (ply < first) continue;
        TMoveEntry entry;
        Place(record, ply, entry);
        if (ply > first) text += "; ";
        text +=
            std::to_string(entry.number) + ", " + SideName(entry.side) + " " + MoveSpoken(n->move);
    }
    return text;
}
