/*
 * Reads the program's embedded resources and turns them into menus, accelerator tables, dialogs
 * and pictures. A text resource passes through ReadText, then Tokenize, which splits it into
 * numbered lines of words, then one parser that checks each line and builds the result. Parsers
 * report through an error string and print nothing; the loaders put the resource's name in front
 * and send the message to stderr through Complain. Pictures skip the tokenizer and are decoded by
 * QPixmap, except that a cursor's text is read as well for its hot spot.
 */
#include "platform/resources.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

// Compares the text, not the pointers, and is case-sensitive.
bool TDialogControl::Has(const char* style) const {
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

namespace resources {

namespace {

// One line split into words; a word in double quotes may hold spaces and the escapes
// \t \" \\ \n. A # outside quotes starts a comment.
struct TLine {
    // Counted from 1 over all lines of the text, blank and comment lines included, so that
    // messages match what an editor shows.
    int number = 0;
    std::vector<std::string> words;
    // Runs parallel to words. It lets a parser tell a text from a bare word, so that "radio" in
    // quotes is not taken for the keyword.
    std::vector<bool> quoted;
};

// Appends to lines, so callers pass an empty vector. Stops at the first fault and leaves its
// message in error.
bool Tokenize(const std::string& text, std::vector<TLine>& lines, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        number++;
        // Accepts files with CR LF line ends, where getline leaves the CR behind.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        TLine line;
        line.number = number;
        std::size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == ' ' || c == '\t') {
                i++;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                std::string word;
                i++;
                bool closed = false;
                while (i < raw.size()) {
                    char d = raw[i++];
                    // Tested before escapes are decoded, so an escaped quote becomes part of the
                    // word instead of ending it.
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d == '\\') {
                        // A backslash as the last character leaves closed false, and the line is
                        // reported as unterminated text.
                        if (i >= raw.size()) break;
                        const char e = raw[i++];
                        switch (e) {
                            case 't':
                                d = '\t';
                                break;
                            case 'n':
                                d = '\n';
                                break;
                            case '"':
                                d = '"';
                                break;
                            case '\\':
                                d = '\\';
                                break;
                            default:
                                error = "line " + std::to_string(number) + ": unknown escape \\" +
                                        std::string(1, e);
                                return false;
                        }
                    }
                    word += d;
                }
                if (!closed) {
                    error = "line " + std::to_string(number) + ": unterminated text";
                    return false;
                }
                // An empty pair of quotes still yields a word, which is how an entry can have an
                // empty text.
                line.words.push_back(word);
                line.quoted.push_back(true);
            } else {
                // A quote inside a bare word does not start a text: ab"c is one word of four
                // characters.
                std::size_t j = i;
                while (j < raw.size() && raw[j] != ' ' && raw[j] != '\t' && raw[j] != '#') j++;
                line.words.push_back(raw.substr(i, j - i));
                line.quoted.push_back(false);
                i = j;
            }
        }
        // Lines without words are dropped here, which is why the parsers may read words[0] without
        // a check.
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return true;
}

// Accepts a whole decimal number from -1000000 to 1000000 and leaves value alone on failure.
// Trailing characters fail, so 12x is refused, and so is a lone minus sign. strtol saturates on
// overflow, so huge numbers fall to the range test.
bool ToInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != 0 || v < -1000000 || v > 1000000) return false;
    value = int(v);
    return true;
}

std::string At(const TLine& line, const std::string& what) {
    return "line " + std::to_string(line.number) + ": " + what;
}

// Gives the Qt key code, or 0 for an unknown name. Single letters work in either case, while the
// longer names must match exactly.
int KeyByName(const std::string& name) {
    if (name.size() == 1) {
        const auto c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (std::isalnum(c)) return c;  // Qt::Key_A.. and Key_0.. are the ASCII codes
        return 0;
    }
    static const struct {
        const char* name;
        int key;
    } named[] = {
        {"PageUp", Qt::Key_PageUp},
        {"PageDown", Qt::Key_PageDown},
        {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},
        {"Insert", Qt::Key_Insert},
        {"Delete", Qt::Key_Delete},
        {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right},
        {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},
        {"Escape", Qt::Key_Escape},
        {"Return", Qt::Key_Return},
        {"Space", Qt::Key_Space},
        {"Tab", Qt::Key_Tab},
        {"Backspace", Qt::Key_Backspace},
    };
    for (const auto& n : named)
        if (name == n.name) return n.key;
    // A lone F was already handled as the letter. F5 gives Key_F1 + 5 - 1, relying on Qt numbering
    // the function keys in sequence.
    if (name.size() >= 2 && name[0] == 'F') {
        int f = 0;
        if (ToInt(name.substr(1), f) && f >= 1 && f <= 24) return Qt::Key_F1 + f - 1;
    }
    return 0;
}

// Returns false so that a loader can report and fail in one return statement.
bool Complain(const std::string& what) {
    std::fprintf(stderr, "resource: %s\n", what.c_str());
    return false;
}

}  // namespace

// For example, kind menu and file main.menu give :/resources/menu/main.menu. The leading colon is
// what sends Qt to the embedded resources instead of the disk.
std::string Path(const char* kind, const std::string& fileName) {
    return std::string(":/resources/") + kind + "/" + fileName;
}

bool ReadText(const char* kind, const std::string& fileName, std::string& text) {
    QFile file(QString::fromStdString(Path(kind, fileName)));
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = file.readAll().toStdString();
    return true;
}

// Builds the tree in one pass, with a stack of open levels: popup pushes one, end pops it, and
// other entries go to the innermost. The old bar is cleared once the text has been split; if a
// later line is at fault, bar holds what was read up to there.
bool ParseMenu(const std::string& text, std::vector<TMenuEntry>& bar, std::string& error) {
    std::vector<TLine> lines;
    if (!Tokenize(text, lines, error)) return false;
    bar.clear();
    // The open popups, innermost last; the bar itself is the outermost level.
    std::vector<std::vector<TMenuEntry>*> open{&bar};
    for (const TLine& line : lines) {
        const std::string& kw = line.words[0];
        std::vector<TMenuEntry>& level = *open.back();
        if (kw == "popup" || kw == "item") {
            TMenuEntry e;
            e.kind = kw == "popup" ? TMenuEntry::Popup : TMenuEntry::Item;
            // The word count is tested first because the other tests index the words.
            if (line.words.size() < 3 || !ToInt(line.words[1], e.id) || !line.quoted[2]) {
                error = At(line, kw + " needs an identifier and a text in quotes");
                return false;
            }
            // The fourth word counts just when it is a bare radio on an item. Anything else leaves
            // radio false, so the count test below expects three words and refuses the line.
            e.radio = e.kind == TMenuEntry::Item && line.words.size() == 4 && !line.quoted[3] &&
                      line.words[3] == "radio";
            if (line.words.size() != (e.radio ? 4u : 3u)) {
                error = At(line, e.kind == TMenuEntry::Item
                                     ? "an item's text is followed by radio or nothing"
                                     : "a popup ends with its text");
                return false;
            }
            if (e.kind == TMenuEntry::Item && open.size() == 1) {
                error = At(line, "an item must stand in a popup");
                return false;
            }
            e.text = line.words[2];
            level.push_back(std::move(e));
            // The pointer stays valid because entries are added to the innermost level alone. An
            // outer vector can grow, and so move its entries, just after the popup inside it has
            // been closed and its pointer popped.
            if (level.back().kind == TMenuEntry::Popup) open.push_back(&level.back().items);
        } else if (kw == "separator") {
            if (line.words.size() != 1 || open.size() == 1) {
                error = At(line, "a separator stands alone in a popup");
                return false;
            }
            TMenuEntry e;
            e.kind = TMenuEntry::Separator;
            level.push_back(e);
        } else if (kw == "end") {
            if (line.words.size() != 1 || open.size() == 1) {
                error = At(line, "end without a popup");
                return false;
            }
            open.pop_back();
        } else {
            error = At(line, "unknown word " + kw);
            return false;
        }
    }
    // The bar is the one level that no end closes, so a larger stack means a popup ran to the end
    // of the text.
    if (open.size() != 1) {
        error = "a popup is not closed with end";
        return false;
    }
    return true;
}

// One line makes one entry: ctrl+shift F5 101 would be refused, while F5 ctrl+shift 101 gives key
// F5 with both modifiers and command 101.
bool ParseAccelerators(const std::string& text, std::vector<TAccelerator>& table,
                       std::string& error) {
    std::vector<TLine> lines;
    if (!Tokenize(text, lines, error)) return false;
    table.clear();
    for (const TLine& line : lines) {
        TAccelerator a;
        if (line.words.size() != 3) {
            error = At(line, "an accelerator is a key, its modifiers and a command");
            return false;
        }
        a.key = KeyByName(line.words[0]);
        if (a.key == 0) {
            error = At(line, "unknown key " + line.words[0]);
            return false;
        }
        const std::string& mods = line.words[1];
        // A single dash stands for no modifiers, which keeps the line at three words.
        if (mods != "-") {
            std::istringstream parts(mods);
            std::string m;
            while (std::getline(parts, m, '+')) {
                if (m == "ctrl")
                    a.ctrl = true;
                else if (m == "shift")
                    a.shift = true;
                else if (m == "alt")
                    a.alt = true;
                else {
                    error = At(line, "unknown modifier " + m);
                    return false;
                }
            }
        }
        // Zero is refused too, so a parsed entry never carries the default command of a fresh
        // TAccelerator.
        if (!ToInt(line.words[2], a.command) || a.command <= 0) {
            error = At(line, "the command must be a positive number");
            return false;
        }
        table.push_back(a);
    }
    return true;
}

// Lines may come in any order, and a repeated dialog, caption, font or style line replaces the
// earlier one; control lines add up in the order written.
bool ParseDialog(const std::string& text, TDialogResource& dialog, std::string& error) {
    std::vector<TLine> lines;
    if (!Tokenize(text, lines, error)) return false;
    // Starts from the defaults, so a text without a font line gets size 8 and an empty font name.
    dialog = TDialogResource();
    bool haveFrame = false;
    for (const TLine& line : lines) {
        const std::string& kw = line.words[0];
        const std::size_t n = line.words.size();
        if (kw == "dialog") {
            if (n != 5 || !ToInt(line.words[1], dialog.x) || !ToInt(line.words[2], dialog.y) ||
                !ToInt(line.words[3], dialog.cx) || !ToInt(line.words[4], dialog.cy)) {
                error = At(line, "dialog needs x, y, width and height");
                return false;
            }
            haveFrame = true;
        } else if (kw == "caption") {
            if (n != 2 || !line.quoted[1]) {
                error = At(line, "caption needs a text in quotes");
                return false;
            }
            dialog.caption = line.words[1];
        } else if (kw == "font") {
            if (n != 3 || !ToInt(line.words[1], dialog.fontPoints) || !line.quoted[2]) {
                error = At(line, "font needs a size and a name in quotes");
                return false;
            }
            dialog.fontName = line.words[2];
        } else if (kw == "style") {
            // Takes all words after the keyword as they are; style names are not checked here, and
            // a line with none clears the list.
            dialog.styles.assign(line.words.begin() + 1, line.words.end());
        } else if (kw == "control") {
            TDialogControl c;
            // Eight words are the minimum, with the text required even when it is empty. In
            // control edit 12 5 6 40 14 "" border, the id is 12, the size 40 x 14, the text empty
            // and the ninth word the one style.
            if (n < 8 || line.quoted[1] || !ToInt(line.words[2], c.id) ||
                !ToInt(line.words[3], c.x) || !ToInt(line.words[4], c.y) ||
                !ToInt(line.words[5], c.cx) || !ToInt(line.words[6], c.cy) || !line.quoted[7]) {
                error = At(line, "control needs a kind, id, x, y, width, height and a text");
                return false;
            }
            c.kind = line.words[1];
            static const char* kinds[] = {"static", "edit",   "icon",
                                          "etched", "button", "defbutton"};
            if (std::none_of(std::begin(kinds), std::end(kinds),
                             [&](const char* k) { return c.kind == k; })) {
                error = At(line, "unknown control kind " + c.kind);
                return false;
            }
            c.text = line.words[7];
            c.styles.assign(line.words.begin() + 8, line.words.end());
            dialog.controls.push_back(std::move(c));
        } else {
            error = At(line, "unknown word " + kw);
            return false;
        }
    }
    // The frame is the one mandatory line, and its absence can be known only after the last line,
    // so this message carries no line number.
    if (!haveFrame) {
        error = "no dialog line";
        return false;
    }
    return true;
}

// Works on the raw text, without parsing the picture. The values 32 32 2 1 5 7 give the hot spot
// (5, 7); with just the first four the count stops at 4, and hotX and hotY stay as they were.
bool XpmHotSpot(const std::string& xpm, int& hotX, int& hotY) {
    // The values line is the first string: width height colours chars-per-pixel [x y].
    const std::size_t open = xpm.find('"');
    if (open == std::string::npos) return false;
    const std::size_t close = xpm.find('"', open + 1);
    if (close == std::string::npos) return false;
    std::istringstream values(xpm.substr(open + 1, close - open - 1));
    int v[6];
    int count = 0;
    while (count < 6 && values >> v[count]) count++;
    if (count != 6) return false;
    hotX = v[4];
    hotY = v[5];
    return true;
}

// The message from the parser already names the line, so the loader adds just the menu's name.
bool LoadMenu(const std::string& name, std::vector<TMenuEntry>& bar) {
    std::string text, error;
    if (!ReadText("menu", name + ".menu", text)) return Complain("no menu " + name);
    if (!ParseMenu(text, bar, error)) return Complain("menu " + name + ", " + error);
    return true;
}

bool LoadAccelerators(const std::string& name, std::vector<TAccelerator>& table) {
    std::string text, error;
    if (!ReadText("accel", name + ".accel", text)) return Complain("no accelerator table " + name);
    if (!ParseAccelerators(text, table, error))
        return Complain("accelerator table " + name + ", " + error);
    return true;
}

bool LoadDialog(int id, TDialogResource& dialog) {
    std::string text, error;
    const std::string name = std::to_string(id);
    if (!ReadText("dialog", name + ".dlg", text)) return Complain("no dialog " + name);
    if (!ParseDialog(text, dialog, error)) return Complain("dialog " + name + ", " + error);
    return true;
}

// A failed load is reported but still returned, as a null pixmap the caller can test with isNull.
QPixmap LoadBitmap(int id) {
    QPixmap p(QString::fromStdString(Path("bitmap", std::to_string(id) + ".xpm")));
    if (p.isNull()) Complain("no bitmap " + std::to_string(id));
    return p;
}

QIcon LoadIcon(const std::string& name) {
    QIcon icon;
    // Sizes are optional: those that exist are gathered into one icon, from which Qt picks by the
    // size asked for. A complaint comes just when none was found.
    for (const char* size : {"-16", "-32", "-48", ""}) {
        QPixmap p(QString::fromStdString(Path("icon", name + size + ".xpm")));
        if (!p.isNull()) icon.addPixmap(p);
    }
    if (icon.isNull()) Complain("no icon " + name);
    return icon;
}

// Looks for the file alone and makes no QPixmap, which Qt ties to the GUI thread. Unlike the
// loaders it prints nothing when the cursor is missing.
bool HasCursor(int id) {
    return QFile::exists(QString::fromStdString(Path("cursor", std::to_string(id) + ".xpm")));
}

// Uses the file twice, once as text for the hot spot and once as a picture for QPixmap.
bool LoadCursor(int id, QPixmap& picture, int& hotX, int& hotY) {
    const std::string file = std::to_string(id) + ".xpm";
    std::string text;
    if (!ReadText("cursor", file, text)) return Complain("no cursor " + std::to_string(id));
    picture = QPixmap(QString::fromStdString(Path("cursor", file)));
    if (picture.isNull()) return Complain("cursor " + std::to_string(id) + " is not a picture");
    // A cursor without a hot spot is still valid and points with its top left corner.
    if (!XpmHotSpot(text, hotX, hotY)) hotX = hotY = 0;
    return true;
}

}  // namespace resources
