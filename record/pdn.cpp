#include "record/pdn.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "core/notation.h"
#include "core/position.h"
#include "core/printable.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/safewrite.h"

namespace {

// Longest symbol (move, move number, result) and tag text accepted; anything
// longer is not a PDN file we can read.
const size_t MAX_SYMBOL = 64;
const size_t MAX_TAG_TEXT = 4096;
const size_t LINE_WIDTH = 79;
// Peek and Get return bytes as 0 to 255, so -1 can never be mistaken for a character of the text.
const int END = -1;

// The side counts as well as the pieces: the usual setup with White to move is not the start
// position, so WriteTags gives it a FEN tag.
bool IsStartPosition(const int* board, TPlayer side) {
    int start[BOARD_SIZE];
    TMoveGenerator.InitBoard(start);
    return std::equal(board, board + BOARD_SIZE, start) && side == BLACK;
}

// Collects tokens into lines no wider than LINE_WIDTH; a line comment ends its line.
class TLineWriter {
  public:
    explicit TLineWriter(std::ostream& stream) : out(stream) {}
    void Add(const std::string& token) {
        if (!line.empty() && line.size() + 1 + token.size() > LINE_WIDTH) Flush();
        if (!line.empty()) line += ' ';
        line += token;
        if (token[0] == ';') Flush();
    }
    void Flush() {
        if (!line.empty()) out << line << '\n';
        line.clear();
    }

  private:
    std::ostream& out;
    std::string line;
};

// The whole symbol must match, so "1-0" is a result while "1-0!" goes on to be tried as a move.
bool IsResult(std::string_view s) {
    for (std::string_view r : {"*", "1-0", "0-1", "1/2-1/2", "2-0", "0-2", "1-1", "0-0"})
        if (s == r) return true;
    return false;
}

// The reading side
// ---------------------------------------------------------------------

// Reads one game from text at a given place; At() tells where it stopped.
class TPdnReader {
  public:
    TPdnReader(std::string_view source, size_t start, TPdnGame& into)
        : text(source), at(start), game(into) {
        TMoveGenerator.InitBoard(position.Board);
        CopyBoard(game.initialBoard, position.Board);
        game.notes.assign(1, {});
    }

    bool Read(std::string& error) {
        bool any = false;
        for (;;) {
            const int c = SkipSpace();
            if (c == END) break;
            tokenAt = at;
            any = true;
            pastTags = pastTags || c != '[';
            if (c == '[') {
                // A tag after the moves, or a tag read before, starts the next game.
                if (!game.moves.empty() || RepeatsTag()) break;
                at++;
                if (!ReadTag()) return Fail(error);
            } else if (c == '{') {
                if (!ReadComment()) return Fail(error);
            } else if (c == ';') {
                ReadLineComment();
            } else if (c == '(') {
                if (!ReadVariation()) return Fail(error);
            } else if (c == ')' || c == ']' || c == '}') {
                at++;
                problem = std::string("unexpected '") + char(c) + "'";
                return Fail(error);
            } else {
                std::string symbol;
                if (!ReadSymbol(symbol)) return Fail(error);
                bool end = false;
                if (!TakeSymbol(symbol, end)) return Fail(error);
                if (end) break;
            }
        }
        if (!any) {
            problem = "no game in the file";
            return Fail(error);
        }
        return true;
    }

    size_t At() const { return at; }
    // Where the token that failed began.
    size_t FailedAt() const { return tokenAt; }
    // Whether anything but tags was read, or was being read when it failed.
    bool PastTags() const { return pastTags; }

  private:
    int Peek() const { return at < text.size() ? (unsigned char)text[at] : END; }
    int Get() { return at < text.size() ? (unsigned char)text[at++] : END; }

    // Control characters count as blanks too. The test for END has to be there: END is below ' ',
    // and without it the loop would never stop at the end of the text.
    int SkipSpace() {
        while (Peek() != END && Peek() <= ' ') at++;
        return Peek();
    }

    // The move number and side come from the reader's own count, not from the numbers in the text.
    // An illegal first move gives, for instance, "move 1 (Black) 1-32: illegal move"; only illegal
    // and ambiguous moves fill in the part after the bracket.
    bool Fail(std::string& error) {
        error = "move " + std::to_string(number) + " (" +
                (position.Turn == BLACK ? "Black" : "White") + ")" +
                (shown.empty() ? "" : " " + shown) + ": " + problem;
        return false;
    }

    // The name of a tag at from, after any blanks: at most MAX_SYMBOL letters.
    std::string_view TagName(size_t from) const {
        while (from < text.size() && (unsigned char)text[from] <= ' ') from++;
        size_t end = from;
        while (end < text.size() && end - from < MAX_SYMBOL &&
               (std::isalnum((unsigned char)text[end]) || text[end] == '_'))
            end++;
        return text.substr(from, end - from);
    }

    // A tag of a name this game already has: a game without moves went before.
    bool RepeatsTag() const { return names.count(TagName(at + 1)) > 0; }

    bool ReadTag() {
        const std::string_view nameText = TagName(at);
        at = size_t(nameText.data() - text.data()) + nameText.size();
        const std::string name(nameText);
        if (name.empty()) {
            problem = "malformed tag";
            return false;
        }
        if (name.size() == MAX_SYMBOL) {
            problem = "tag name longer than " + std::to_string(MAX_SYMBOL - 1) + " characters";
            return false;
        }
        if (SkipSpace() != '"') {
            problem = "malformed tag " + name;
            return false;
        }
        at++;
        std::string value;
        for (;;) {
            int c = Get();
            if (c == END || c == '\n') {
                problem = "unterminated tag " + name;
                return false;
            }
            if (c == '"') break;
            if (c == '\\') {
                c = Get();
                if (c == END) continue;
                // An escaped line end whose file was given CR LF line ends is still one.
                if (c == '\r' && Peek() == '\n') c = Get();
            }
            if (value.size() == MAX_TAG_TEXT) {
                problem = "tag " + name + " longer than " + std::to_string(MAX_TAG_TEXT) + " bytes";
                return false;
            }
            value += char(c);
        }
        if (SkipSpace() != ']') {
            problem = "malformed tag " + name;
            return false;
        }
        at++;
        if (!UseTag(name, value)) return false;
        game.tags.push_back({name, value});
        names.insert(nameText);
        return true;
    }

    bool UseTag(const std::string& name, const std::string& value) {
        if (name == "GameType") {
            // The number must stand alone or be followed by a comma: "21" and "21,W" pass, "210"
            // does not.
            if (value != "21" && value.rfind("21,", 0) != 0) {
                problem = "not a checkers game (GameType \"" + Printable(value) + "\")";
                return false;
            }
        } else if (name == "FEN") {
            TPosition read;
            std::string why;
            if (!ParseFen(value, read, why, TPieceLimit::Any)) {
                problem = "bad FEN tag: " + why;
                return false;
            }
            // The moves that follow are matched against this position. That holds together because
            // Read ends the game at a tag once a move has been read, so the board can't be
            // replaced in the middle of a game.
            position = read;
            CopyBoard(game.initialBoard, read.Board);
            game.initialSide = read.Turn;
        }
        return true;
    }

    // Keeps the text from the given place up to the current one, delimiters included, in the slot
    // of the move still to come.
    void Note(size_t from) { game.notes.back().emplace_back(text.substr(from, at - from)); }

    // A line comment runs to its line's end; the line end (with any carriage returns) is not
    // part of it.
    void ReadLineComment() {
        const size_t from = at;
        while (Peek() != END && Peek() != '\n') at++;
        size_t end = at;
        while (end > from && text[end - 1] == '\r') end--;
        game.notes.back().emplace_back(text.substr(from, end - from));
    }

    bool ReadComment() {
        const size_t from = at++;
        if (!SkipCommentBody()) return false;
        Note(from);
        return true;
    }

    // Called with the opening brace consumed. Braces do not nest: the first '}' ends the comment,
    // whatever stands before it.
    bool SkipCommentBody() {
        for (int c = Get(); c != '}'; c = Get()) {
            if (c == END) {
                problem = "unterminated comment";
                return false;
            }
        }
        return true;
    }

    void SkipLine() {
        for (int d = Get(); d != END && d != '\n';) d = Get();
    }

    // Variations are other lines of play: kept as they stood, not played.
    bool ReadVariation() {
        const size_t from = at;
        int depth = 0;
        // The first character is the opening bracket, so the depth is 1 before a closing one can
        // count it down. For "(a (b) c)" it runs 1, 2, 1, 0 and the note ends at the last bracket.
        for (int c = Get(); c != END; c = Get()) {
            if (c == '(') depth++;
            if (c == ')' && --depth == 0) {
                Note(from);
                return true;
            }
            // Comments are skipped whole, here and in the next line, so that a bracket inside one
            // does not change the depth.
            if (c == '{' && !SkipCommentBody()) return false;
            if (c == ';') SkipLine();
        }
        problem = "unterminated variation";
        return false;
    }

    // Read handles blanks and every delimiter tested here before calling, so at least one
    // character is taken; TakeSymbol relies on that when it looks at the first one.
    bool ReadSymbol(std::string& symbol) {
        for (int c = Peek(); c != END && c > ' '; c = Peek()) {
            if (c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')' || c == ';')
                break;
            // Checked before adding, so a symbol of exactly 64 characters passes and the 65th is
            // refused.
            if (symbol.size() == MAX_SYMBOL) {
                problem = "malformed move '" + Printable(symbol) + "...'";
                return false;
            }
            symbol += char(Get());
        }
        return true;
    }

    // A result, a move number (perhaps with its move attached, "1.11-15"), an
    // annotation glyph or a move.
    bool TakeSymbol(std::string_view symbol, bool& end) {
        // Results come first because "1-0" also starts with a digit and would otherwise end up as
        // a malformed move.
        if (IsResult(symbol)) {
            game.result = std::string(symbol);
            end = true;
            return true;
        }
        if (symbol[0] == '$') {
            game.notes.back().emplace_back(symbol);
            return true;
        }
        size_t digits = 0;
        while (digits < symbol.size() && symbol[digits] >= '0' && symbol[digits] <= '9') digits++;
        size_t dots = digits;
        while (dots < symbol.size() && symbol[dots] == '.') dots++;
        // Digits are dropped only when dots follow. "1.11-15" has digits = 1 and dots = 2, which
        // leaves "11-15"; in "11-15" both are 2 and nothing is cut; "12..." leaves nothing and is
        // passed over. The number itself is not compared with the reader's count.
        if (dots > digits) symbol.remove_prefix(dots);
        if (symbol.empty()) return true;
        return TakeMove(symbol);
    }

    bool TakeMove(std::string_view symbol) {
        // Annotation marks after the move are not part of it.
        std::string_view bare = symbol;
        while (!bare.empty() && (bare.back() == '!' || bare.back() == '?')) bare.remove_suffix(1);
        TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
        int* found = nullptr;
        int count = 0;
        switch (MatchMove(bare, list, &found, &count)) {
            case TMoveMatch::Found:
                break;
            case TMoveMatch::Malformed:
                problem = "malformed move '" + Printable(symbol) + "'";
                return false;
            case TMoveMatch::Illegal:
                shown = Printable(symbol);
                problem = "illegal move";
                return false;
            case TMoveMatch::Ambiguous:
                shown = Printable(symbol);
                problem = "ambiguous move, " + std::to_string(count) +
                          " legal moves match; write every landing square";
                return false;
        }
        std::vector<int> move(found, found + MoveLength(found) + 1);
        if (position.Turn == WHITE) number++;
        position.Play(move.data());
        game.moves.push_back(std::move(move));
        game.written.emplace_back(symbol);
        game.notes.emplace_back();
        return true;
    }

    std::string_view text;
    size_t at;
    size_t tokenAt = 0;
    TPdnGame& game;
    std::unordered_set<std::string_view> names;  // of the tags read, in text
    TMoveList list;
    TPosition position{{}, BLACK};  // the board set by the constructor
    int number = 1;
    bool pastTags = false;
    std::string shown;    // the move being read, for the report
    std::string problem;  // what went wrong
};

// A byte order mark at the start is skipped; a broken one is no text file.
bool SkipByteOrderMark(std::string_view text, size_t& at) {
    if (text.empty() || (unsigned char)text[0] != 0xEF) return true;
    if (text.size() < 3 || (unsigned char)text[1] != 0xBB || (unsigned char)text[2] != 0xBF)
        return false;
    at = 3;
    return true;
}

// Where reading goes on after a game that failed at `from`: the next line that starts with a
// tag, once the failed game's own tags (when it failed among them) and moves are behind.
size_t NextGameAfter(std::string_view text, size_t from, bool pastTags) {
    // The search starts at the next line end, so the remainder of the failing line is never taken
    // for a new game.
    size_t at = text.find('\n', from);
    while (at != std::string_view::npos) {
        at++;
        size_t first = at;
        while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) first++;
        if (first < text.size() && text[first] == '[') {
            // While the failed game is still among its tags, lines starting with '[' are its own
            // and are passed over. If its second tag fails, the third is skipped, the line of
            // moves sets the flag, and the next tag line begins the new game.
            if (pastTags) return at;
        } else if (first < text.size() && text[first] > ' ') {
            pastTags = true;
        }
        at = text.find('\n', at);
    }
    // With no further tag line, the rest of the text counts as part of the failed game.
    return text.size();
}

bool IsBlank(char c) {
    return (unsigned char)c <= ' ';
}

size_t SkipBlank(std::string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at])) at++;
    return at;
}

// Where the text from `from` to `end` ends without its blanks.
size_t TrimmedEnd(std::string_view text, size_t from, size_t end) {
    while (end > from && IsBlank(text[end - 1])) end--;
    return end;
}

// The writing side
// ---------------------------------------------------------------------

// The usual tags first, in their usual order, then the position and the rest as read.
void WriteTags(std::ostream& out, const std::vector<TPdnTag>& tags, const std::string& result,
               const int* initialBoard, TPlayer initialSide) {
    auto value = [&tags](std::string_view name, const char* unknown) {
        for (const TPdnTag& tag : tags)
            if (tag.name == name) return tag.value;
        return std::string(unknown);
    };
    auto write = [&out](std::string_view name, const std::string& v) {
        out << '[' << name << " \"" << PdnTagText(v) << "\"]\n";
    };
    static const std::string_view ROSTER[] = {"Event", "Site", "Date", "Round", "White", "Black"};
    for (std::string_view name : ROSTER)
        write(name, value(name, name == "Date" ? "????.??.??" : "?"));
    write("Result", result);
    write("GameType", value("GameType", "21"));
    if (!IsStartPosition(initialBoard, initialSide)) {
        TPosition position;
        position.Set(initialBoard, initialSide);
        write("FEN", FormatFen(position));
    }
    for (const TPdnTag& tag : tags) {
        bool known = tag.name == "Result" || tag.name == "GameType" || tag.name == "FEN";
        for (std::string_view name : ROSTER) known = known || tag.name == name;
        if (!known) write(tag.name, tag.value);
    }
    out << '\n';
}

// The result to write: decided by the final position, else the one read, else unknown.
std::string ResultOf(const int* finalBoard, TPlayer finalSide, const std::string* read) {
    const std::string decided = DecidedResult(finalBoard, finalSide);
    if (!decided.empty()) return decided;
    if (read != nullptr && IsResult(*read)) return *read;
    return "*";
}

// A read game's result: decided by its final position, else its Result tag, else the result
// that ended its moves.
std::string ResultOf(const TPdnGame& game) {
    int board[BOARD_SIZE];
    TPlayer side;
    game.FinalPosition(board, side);
    const std::string* read = game.Tag("Result");
    // A tag that is missing, unknown or "*" gives way to the result behind the moves: with the tag
    // "*" and moves ending in "1-0", "1-0" is used unless the final position decides otherwise.
    if (read == nullptr || !IsResult(*read) || *read == "*") read = &game.result;
    return ResultOf(board, side, read);
}

// The moves numbered; a White move after notes gets its number again, "12...".
void WriteMoves(TLineWriter& lines, TPlayer side, size_t count,
                std::string (*text)(const void*, size_t), const void* context,
                const std::vector<std::vector<std::string>>* notes) {
    // Tells whether anything was written, since a note between Black's move and White's calls for
    // the number to be repeated.
    auto addNotes = [&](size_t i) {
        if (notes == nullptr || i >= notes->size()) return false;
        for (const std::string& note : (*notes)[i]) lines.Add(note);
        return !(*notes)[i].empty();
    };
    bool noted = addNotes(0);
    int number = 1;
    for (size_t i = 0; i < count; i++) {
        // The callback is a plain function pointer with a context, so the two writers can share
        // this loop over different move containers; its lambdas cannot capture.
        std::string token = text(context, i);
        if (side == BLACK)
            token = std::to_string(number) + ". " + token;
        else if (i == 0 || noted)
            token = std::to_string(number) + "... " + token;
        lines.Add(token);
        noted = addNotes(i + 1);
        // The number rises after White's move even if White began: such a game runs "1... " with
        // White's move, then "2. " with Black's.
        if (side == WHITE) number++;
        side = Other(side);
    }
}

}  // namespace

std::string PdnTagText(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        if (c == '"' || c == '\\' || c == '\n' || c == '\r') text += '\\';
        text += c;
    }
    return text;
}

std::vector<TPdnTag> TagsForOtherMoves(const std::vector<TPdnTag>& tags) {
    std::vector<TPdnTag> kept;
    for (const TPdnTag& tag : tags)
        if (tag.name != "Result" && tag.name != "Termination" && tag.name != "PlyCount")
            kept.push_back(tag);
    return kept;
}

TPdnGame::TPdnGame() : notes(1) {
    TMoveGenerator.InitBoard(initialBoard);
}

// The pointer leads into the tag list and holds only until that list changes; null means there is
// no such tag.
const std::string* TPdnGame::Tag(std::string_view name) const {
    for (const TPdnTag& tag : tags)
        if (tag.name == name) return &tag.value;
    return nullptr;
}

void TPdnGame::SetTag(const std::string& name, const std::string& value) {
    for (TPdnTag& tag : tags)
        if (tag.name == name) {
            tag.value = value;
            return;
        }
    tags.push_back({name, value});
}

// Replays the whole game on each call and checks nothing, so the moves must be legal from the
// initial position, as the reader ensures.
void TPdnGame::FinalPosition(int* board, TPlayer& side) const {
    TPosition position;
    position.Set(initialBoard, initialSide);
    for (const std::vector<int>& m : moves) position.Play(m.data());
    CopyBoard(board, position.Board);
    side = position.Turn;
}

// Replaces whatever the record held. AddMove wants a non-const pointer but keeps a copy of its
// own, so the temporary may go after each round.
void TPdnGame::Store(Game& game) const {
    game.InitGame(initialBoard, initialSide);
    for (const std::vector<int>& m : moves) {
        std::vector<int> copy = m;
        game.AddMove(copy.data());
    }
}

// The side to move loses when it has no move, and the first figure is Black's: White without a
// move gives "1-0". An empty string means the game is still open.
std::string DecidedResult(const int* board, TPlayer side) {
    int copy[BOARD_SIZE];
    CopyBoard(copy, board);
    TMoveList list;
    TMoveGenerator.MakeMoveList(copy, side, &list);
    if (list.NumMoves > 0) return "";
    return side == WHITE ? "1-0" : "0-1";
}

// The collected pointers are the record's own moves, not copies, so the record must stay unchanged
// until the text is written.
void WritePdn(const Game& game, std::ostream& out, const std::vector<TPdnTag>& tags) {
    std::vector<const int*> moves;
    TPosition position;
    position.Set(game.initialBoard, game.initialSide);
    const GameNode* node = game.head->next;
    for (int i = 0; i < game.moveCount && node != nullptr; i++, node = node->next) {
        moves.push_back(node->move);
        position.Play(node->move);
    }
    const std::string* read = nullptr;
    for (const TPdnTag& tag : tags)
        if (tag.name == "Result") read = &tag.value;
    const std::string result = ResultOf(position.Board, position.Turn, read);
    WriteTags(out, tags, result, game.initialBoard, game.initialSide);

    // A move number stays on the line of its move.
    TLineWriter lines(out);
    WriteMoves(
        lines, game.initialSide, moves.size(),
        [](const void* context, size_t i) {
            return FullMoveText((*static_cast<const std::vector<const int*>*>(context))[i]);
        },
        &moves, nullptr);
    lines.Add(result);
    lines.Flush();
}

void WritePdnGame(const TPdnGame& game, std::ostream& out) {
    const std::string result = ResultOf(game);
    WriteTags(out, game.tags, result, game.initialBoard, game.initialSide);

    TLineWriter lines(out);
    WriteMoves(
        lines, game.initialSide, game.moves.size(),
        [](const void* context, size_t i) {
            const TPdnGame& g = *static_cast<const TPdnGame*>(context);
            // The spelling as read is preferred; a game whose moves came without one falls back to
            // the full text of the move.
            return i < g.written.size() && !g.written[i].empty() ? g.written[i]
                                                                 : FullMoveText(g.moves[i].data());
        },
        &game, &game.notes);
    lines.Add(result);
    lines.Flush();
}

bool ReadPdn(std::istream& in, TPdnGame& game, std::string& error) {
    const std::streampos start = in.tellg();
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    game = TPdnGame();
    game.number = 1;
    size_t at = 0;
    if (!SkipByteOrderMark(text, at)) {
        error = "move 1 (Black): not a text file";
        return false;
    }
    TPdnReader reader(text, at, game);
    const bool read = reader.Read(error);
    game.text = text.substr(at, TrimmedEnd(text, at, reader.At()) - at);
    // The rest is the next game's; a stream that cannot seek has nothing more to give anyway.
    in.clear();
    if (start != std::streampos(-1)) in.seekg(start + std::streamoff(reader.At()));
    return read;
}

bool ReadPdn(std::istream& in, Game& game, std::string& error) {
    TPdnGame read;
    // Reading goes into a temporary, so a failure leaves the caller's record as it was.
    if (!ReadPdn(in, read, error)) return false;
    read.Store(game);
    return true;
}

std::vector<TPdnGame> ReadPdnGames(std::string_view text) {
    std::vector<TPdnGame> games;
    ForEachPdnGame(text, [&games](TPdnGame& game) {
        games.push_back(std::move(game));
        return true;
    });
    return games;
}

void ForEachPdnGame(std::string_view text, const std::function<bool(TPdnGame&)>& take) {
    size_t at = 0;
    const bool textFile = SkipByteOrderMark(text, at);
    at = SkipBlank(text, at);
    std::string_view before = text.substr(0, at);
    for (int number = 1; at < text.size(); number++) {
        TPdnGame game;
        game.number = number;
        const size_t from = at;
        size_t end = text.size();
        if (!textFile) {
            game.error = "move 1 (Black): not a text file";
        } else {
            TPdnReader reader(text, at, game);
            if (reader.Read(game.error)) {
                end = reader.At();
            } else {
                end = NextGameAfter(text, reader.FailedAt(), reader.PastTags());
                // Only the text read and the reason stay of a game that failed.
                const std::string why = game.error;
                game = TPdnGame();
                game.number = number;
                game.error = why;
            }
        }
        // The blank text after the game goes with it, apart from its own.
        const size_t last = TrimmedEnd(text, from, end);
        at = SkipBlank(text, end);
        game.text = text.substr(from, last - from);
        game.before = before;
        game.after = text.substr(last, at - last);
        before = {};
        if (!take(game)) return;
    }
}

void WritePdnInPlace(const TPdnGame& game, std::ostream& out) {
    out << game.before << game.text << game.after;
}

// The game written anew keeps the writer's line feeds: turning them into a file's CR LF would
// also change the line ends inside the comments and variations it keeps as they stood.
void WritePdnInPlace(const TPdnGame& game, std::string_view written, std::ostream& out) {
    out << game.before << written.substr(0, TrimmedEnd(written, 0, written.size())) << game.after;
}

void WritePdnCollection(const std::vector<TPdnGame>& games, std::ostream& out, size_t changed,
                        std::string_view written) {
    for (size_t i = 0; i < games.size(); i++) {
        if (i == changed)
            WritePdnInPlace(games[i], written, out);
        else
            WritePdnInPlace(games[i], out);
    }
}

bool ReadTextFile(const char* path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string(path) + ": cannot open the file";
        return false;
    }
    // Room for a regular file's size first: growing by doubling would hold it nearly twice.
    text.clear();
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    if (!ignored && size < text.max_size()) text.reserve(size_t(size));
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, size_t(in.gcount()));
    if (in.bad()) {
        error = std::string(path) + ": cannot read the file";
        return false;
    }
    return true;
}

int PdnExport(const char* qrlPath, std::ostream& out, std::ostream& err) {
    std::ifstream in(qrlPath, std::ios::binary);
    if (!in) {
        err << qrlPath << ": cannot open the file\n";
        return 1;
    }
    Game game;
    std::string why;
    if (!ReadGameFile(in, game, why)) {
        err << qrlPath << ": not a checkers game file, or a damaged one (" << why << ")\n";
        return 1;
    }
    WritePdn(game, out);
    // Buffered output may fail only when it is flushed, so the state is tested after this.
    out.flush();
    if (!out) {
        err << "cannot write the PDN text\n";
        return 1;
    }
    return 0;
}

namespace {

// The text of a PDN file; false, with the reason told, when it cannot be read.
bool ReadPdnFile(const char* path, std::string& text, std::ostream& err) {
    std::string why;
    if (ReadTextFile(path, text, why)) return true;
    err << why << '\n';
    return false;
}

}  // namespace

// Both read the games one at a time, so that a large collection takes little more memory than
// its text.
int PdnList(const char* pdnPath, std::ostream& out, std::ostream& err) {
    std::string text;
    if (!ReadPdnFile(pdnPath, text, err)) return 1;
    int count = 0, failed = 0;
    ForEachPdnGame(text, [&](const TPdnGame& game) {
        count++;
        if (!game.error.empty()) {
            err << pdnPath << ": game " << game.number << ": " << game.error << '\n';
            failed++;
            return true;
        }
        auto tag = [&game](const char* name) {
            const std::string* v = game.Tag(name);
            return v == nullptr ? std::string("?") : Printable(*v);
        };
        out << game.number << '\t' << tag("Black") << " - " << tag("White") << '\t' << tag("Event")
            << '\t' << tag("Date") << '\t' << ResultOf(game) << '\t' << game.moves.size() << '\n';
        return true;
    });
    if (count == 0) {
        err << pdnPath << ": no game in the file\n";
        return 1;
    }
    out.flush();
    if (!out) {
        err << "cannot write the list\n";
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

int PdnImport(const char* pdnPath, const char* qrlOut, std::ostream& err, int gameNumber) {
    std::string text;
    if (!ReadPdnFile(pdnPath, text, err)) return 1;
    // Up to the game after the one asked for, which tells whether the file holds several.
    TPdnGame read;
    int count = 0;
    ForEachPdnGame(text, [&](TPdnGame& game) {
        count++;
        if (game.number == gameNumber) read = std::move(game);
        return gameNumber < 1 || count <= gameNumber;
    });
    if (count == 0) {
        err << pdnPath << ": move 1 (Black): no game in the file; nothing written\n";
        return 1;
    }
    if (gameNumber < 1 || gameNumber > count) {
        err << pdnPath << ": no game " << gameNumber << ", the file holds " << count
            << "; nothing written\n";
        return 1;
    }
    if (!read.error.empty()) {
        err << pdnPath << ": " << (count > 1 ? "game " + std::to_string(gameNumber) + ": " : "")
            << read.error << "; nothing written\n";
        return 1;
    }
    Game game;
    read.Store(game);
    // The file is made whole in memory and written safely, so that a failed write never spoils
    // a file that was there before.
    std::ostringstream bytes(std::ios::binary);
    bytes << game;
    std::string why;
    if (!SafeWriteFile(qrlOut, bytes.str(), &why)) {
        err << why << "; nothing written\n";
        return 1;
    }
    return 0;
}
