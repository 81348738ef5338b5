#include "pdn.h"

#include <cctype>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fen.h"
#include "game.h"
#include "gamefile.h"
#include "movegen.h"
#include "movetext.h"
#include "notation.h"
#include "printable.h"
#include "safewrite.h"

namespace {

// Longest symbol (move, move number, result) and tag text accepted; anything
// longer is not a PDN file we can read.
const size_t MAX_SYMBOL = 64;
const size_t MAX_TAG_TEXT = 4096;
const size_t LINE_WIDTH = 79;

bool IsStartPosition(const int* board, TPlayer side) {
    int start[BOARD_SIZE];
    TMoveGenerator.InitBoard(start);
    for (int i = 0; i < BOARD_SIZE; i++)
        if (board[i] != start[i]) return false;
    return side == BLACK;
}

// Collects tokens into lines no wider than LINE_WIDTH.
class TLineWriter {
  public:
    explicit TLineWriter(std::ostream& out) : out(out) {}
    void Add(const std::string& token) {
        if (!line.empty() && line.size() + 1 + token.size() > LINE_WIDTH) Flush();
        if (!line.empty()) line += ' ';
        line += token;
    }
    void Flush() {
        if (!line.empty()) out << line << '\n';
        line.clear();
    }

  private:
    std::ostream& out;
    std::string line;
};

// The reading side
// ---------------------------------------------------------------------

bool IsResult(std::string_view s) {
    for (std::string_view r : {"*", "1-0", "0-1", "1/2-1/2", "2-0", "0-2", "1-1", "0-0"})
        if (s == r) return true;
    return false;
}

class TPdnReader {
  public:
    explicit TPdnReader(std::istream& in) : in(in) {
        TMoveGenerator.InitBoard(board);
        for (int i = 0; i < BOARD_SIZE; i++) initialBoard[i] = board[i];
    }

    bool Read(std::string& error) {
        SkipByteOrderMark();
        if (badStart) return Fail(error);
        bool any = false;
        for (;;) {
            const int c = SkipSpace();
            if (c == EOF) break;
            any = true;
            if (c == '[') {
                // A tag after the moves starts the next game.
                if (!moves.empty()) break;
                in.get();
                if (!ReadTag()) return Fail(error);
            } else if (c == '{') {
                if (!SkipComment()) return Fail(error);
            } else if (c == ';') {
                SkipLine();
            } else if (c == '(') {
                if (!SkipVariation()) return Fail(error);
            } else if (c == ')' || c == ']' || c == '}') {
                in.get();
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

    void Store(Game& game) {
        game.InitGame(initialBoard, initialSide);
        for (std::vector<int>& m : moves) game.AddMove(m.data());
    }

  private:
    void SkipByteOrderMark() {
        if (in.peek() != 0xEF) return;
        in.get();
        if (in.get() != 0xBB || in.get() != 0xBF) {
            problem = "not a text file";
            badStart = true;
        }
    }

    int SkipSpace() {
        int c = in.peek();
        while (c != EOF && c <= ' ') {
            in.get();
            c = in.peek();
        }
        return c;
    }

    bool Fail(std::string& error) {
        error = "move " + std::to_string(number) + " (" + (side == BLACK ? "Black" : "White") +
                ")" + (shown.empty() ? "" : " " + shown) + ": " + problem;
        return false;
    }

    bool ReadTag() {
        std::string name;
        int c = SkipSpace();
        while (c != EOF && (std::isalnum(c) || c == '_')) {
            if (name.size() == MAX_SYMBOL) break;
            name += char(in.get());
            c = in.peek();
        }
        if (name.empty() || name.size() == MAX_SYMBOL) {
            problem = "malformed tag";
            return false;
        }
        if (SkipSpace() != '"') {
            problem = "malformed tag " + name;
            return false;
        }
        in.get();
        std::string value;
        for (;;) {
            c = in.get();
            if (c == EOF || c == '\n' || value.size() == MAX_TAG_TEXT) {
                problem = "unterminated tag " + name;
                return false;
            }
            if (c == '"') break;
            if (c == '\\') {
                c = in.get();
                if (c == EOF) continue;
            }
            value += char(c);
        }
        if (SkipSpace() != ']') {
            problem = "malformed tag " + name;
            return false;
        }
        in.get();
        return UseTag(name, value);
    }

    bool UseTag(const std::string& name, const std::string& value) {
        if (name == "GameType") {
            if (value != "21" && value.rfind("21,", 0) != 0) {
                problem = "not a checkers game (GameType \"" + Printable(value) + "\")";
                return false;
            }
        } else if (name == "FEN") {
            TPosition position;
            std::string why;
            if (!ParseFen(value, position, why, TPieceLimit::Any)) {
                problem = "bad FEN tag: " + why;
                return false;
            }
            for (int i = 0; i < BOARD_SIZE; i++) board[i] = initialBoard[i] = position.Board[i];
            side = initialSide = position.Turn;
        }
        return true;
    }

    // The rest of a line comment, up to and including its line end.
    void SkipLine() {
        for (int d = in.get(); d != EOF && d != '\n';) d = in.get();
    }

    bool SkipComment() {
        in.get();
        return SkipCommentBody();
    }

    bool SkipCommentBody() {
        for (int c = in.get(); c != '}'; c = in.get()) {
            if (c == EOF) {
                problem = "unterminated comment";
                return false;
            }
        }
        return true;
    }

    // Variations are other lines of play; only the main line is kept.
    bool SkipVariation() {
        int depth = 0;
        for (int c = in.get(); c != EOF; c = in.get()) {
            if (c == '(') depth++;
            if (c == ')' && --depth == 0) return true;
            if (c == '{' && !SkipCommentBody()) return false;
            if (c == ';') SkipLine();
        }
        problem = "unterminated variation";
        return false;
    }

    bool ReadSymbol(std::string& symbol) {
        for (int c = in.peek(); c != EOF && c > ' '; c = in.peek()) {
            if (c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')' || c == ';')
                break;
            if (symbol.size() == MAX_SYMBOL) {
                problem = "malformed move '" + Printable(symbol) + "...'";
                return false;
            }
            symbol += char(in.get());
        }
        return true;
    }

    // A result, a move number (perhaps with its move attached, "1.11-15"), an
    // annotation glyph or a move.
    bool TakeSymbol(std::string_view symbol, bool& end) {
        if (IsResult(symbol)) {
            end = true;
            return true;
        }
        if (symbol[0] == '$') return true;
        size_t digits = 0;
        while (digits < symbol.size() && symbol[digits] >= '0' && symbol[digits] <= '9') digits++;
        size_t dots = digits;
        while (dots < symbol.size() && symbol[dots] == '.') dots++;
        if (dots > digits) symbol.remove_prefix(dots);
        if (symbol.empty()) return true;
        return TakeMove(symbol);
    }

    bool TakeMove(std::string_view symbol) {
        // Annotation marks after the move are not part of it.
        std::string_view text = symbol;
        while (!text.empty() && (text.back() == '!' || text.back() == '?')) text.remove_suffix(1);
        TMoveGenerator.MakeMoveList(board, side, &list);
        int* found = nullptr;
        int count = 0;
        switch (MatchMove(text, list, &found, &count)) {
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
        TMoveGenerator.MakeMove(move.data(), board);
        moves.push_back(std::move(move));
        if (side == WHITE) number++;
        side = Other(side);
        return true;
    }

    std::istream& in;
    TMoveList list;
    int board[BOARD_SIZE];
    TPlayer side = BLACK;
    int initialBoard[BOARD_SIZE];
    TPlayer initialSide = BLACK;
    std::vector<std::vector<int>> moves;
    int number = 1;
    std::string shown;    // the move being read, for the report
    std::string problem;  // what went wrong
    bool badStart = false;
};

}  // namespace

void WritePdn(const Game& game, std::ostream& out) {
    out << "[Event \"?\"]\n"
        << "[Site \"?\"]\n"
        << "[Date \"????.??.??\"]\n"
        << "[Round \"?\"]\n"
        << "[White \"?\"]\n"
        << "[Black \"?\"]\n"
        << "[Result \"*\"]\n"
        << "[GameType \"21\"]\n";
    if (!IsStartPosition(game.initialBoard, game.initialSide)) {
        TPosition position;
        for (int i = 0; i < BOARD_SIZE; i++) position.Board[i] = game.initialBoard[i];
        position.Turn = game.initialSide;
        out << "[FEN \"" << FormatFen(position) << "\"]\n";
    }
    out << '\n';

    // A move number stays on the line of its move.
    TLineWriter lines(out);
    TPlayer side = game.initialSide;
    int number = 1;
    const GameNode* node = game.head->next;
    for (int i = 0; i < game.moveCount && node != nullptr; i++, node = node->next) {
        std::string token = FullMoveText(node->move);
        if (side == BLACK)
            token = std::to_string(number) + ". " + token;
        else if (i == 0)
            token = "1... " + token;
        lines.Add(token);
        if (side == WHITE) number++;
        side = Other(side);
    }
    lines.Add("*");
    lines.Flush();
}

bool ReadPdn(std::istream& in, Game& game, std::string& error) {
    TPdnReader reader(in);
    if (!reader.Read(error)) return false;
    reader.Store(game);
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
    out.flush();
    if (!out) {
        err << "cannot write the PDN text\n";
        return 1;
    }
    return 0;
}

int PdnImport(const char* pdnPath, const char* qrlOut, std::ostream& err) {
    std::ifstream in(pdnPath, std::ios::binary);
    if (!in) {
        err << pdnPath << ": cannot open the file\n";
        return 1;
    }
    Game game;
    std::string error;
    if (!ReadPdn(in, game, error)) {
        err << pdnPath << ": " << error << "; nothing written\n";
        return 1;
    }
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
