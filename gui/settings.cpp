// The settings file: "name = value" lines read, checked as a whole and written back.
#include "gui/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/safefile.h"

namespace {

// Far more than the settings need; a larger file is none of ours.
const size_t MAX_SETTINGS_BYTES = 64 * 1024;

// Only spaces and tabs count as blank. A string of nothing else returns early, because substr
// would throw on npos.
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// An empty name fails too, so a line such as "= 5" is refused, and so is "Level = 5" for its
// capital.
bool IsName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// A whole number in decimal, without sign or spaces, that fits; false otherwise.
bool ParseNumber(const std::string& s, int& n) {
    // Nine digits at most keep the sum below inside a 32-bit int: 999999999 fits, so n * 10 cannot
    // overflow. Leading zeros count towards the nine.
    if (s.empty() || s.size() > 9) return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return true;
}

std::string Quoted(const std::string& value) {
    return "'" + value + "'";
}

std::string Range(int low, int high) {
    return "from " + std::to_string(low) + " to " + std::to_string(high);
}

// Makes every missing folder of path, the last one for the user alone.
bool MakeFolders(const std::string& path, std::string& problem) {
    // The search starts at 1 to skip the root's slash. "/home/u/.config" tries "/home", "/home/u",
    // then the whole path, since substr up to npos takes everything. Folders that already exist
    // keep their mode.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = folder + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

TKeptSetting KeptSwitch(std::string name, std::function<bool()> get,
                        std::function<void(bool)> set) {
    // The match is exact, so "On" is refused. The setter can take whatever is not "on" as off
    // because check has run first.
    return {std::move(name), [get] { return std::string(get() ? "on" : "off"); },
            [](const std::string& v) {
                return v == "on" || v == "off" ? std::string() : Quoted(v) + " is not on or off";
            },
            [set](const std::string& v) { set(v == "on"); }};
}

TKeptSetting KeptNumber(std::string name, int low, int high, std::function<int()> get,
                        std::function<void(int)> set) {
    return {std::move(name), [get] { return std::to_string(get()); },
            [low, high](const std::string& v) {
                int n = 0;
                // A sign makes ParseNumber fail, so a range has to lie within 0 to 999999999 for
                // its values to be read back.
                if (ParseNumber(v, n) && n >= low && n <= high) return std::string();
                return Quoted(v) + " is not a number " + Range(low, high);
            },
            [set](const std::string& v) { set(std::atoi(v.c_str())); }};
}

TKeptSetting KeptWord(std::string name, std::vector<std::string> words, std::function<int()> get,
                      std::function<void(int)> set) {
    // A word that is not in the list gives words.size(), which check below takes as the sign of an
    // unknown word.
    auto index = [words](const std::string& v) {
        return int(std::find(words.begin(), words.end(), v) - words.begin());
    };
    std::string choices;
    for (const std::string& w : words) choices += (choices.empty() ? "" : ", ") + w;
    return {std::move(name),
            [get, words] {
                const int i = get();
                // An index out of range is written as the first word, so the list must not be
                // empty.
                return i >= 0 && size_t(i) < words.size() ? words[size_t(i)] : words.front();
            },
            [index, words, choices](const std::string& v) {
                if (size_t(index(v)) < words.size()) return std::string();
                return Quoted(v) + " is not one of " + choices;
            },
            [index, set](const std::string& v) { set(index(v)); }};
}

TKeptSetting KeptText(std::string name, std::function<std::string()> get,
                      std::function<void(const std::string&)> set) {
    // Check accepts everything, but the text has to stay on one line, and blanks at its ends are
    // lost when Read trims the value.
    return {std::move(name), std::move(get), [](const std::string&) { return std::string(); },
            std::move(set)};
}

TKeptSetting KeptSize(std::string name, int low, int high, std::function<std::pair<int, int>()> get,
                      std::function<void(int, int)> set) {
    auto parse = [low, high](const std::string& v, int& w, int& h) {
        const size_t x = v.find('x');
        // The split is at the first 'x': "640x560" gives 640 and 560, while "640x560x2" leaves
        // "560x2", which ParseNumber refuses. On false, w and h may hold half a result.
        return x != std::string::npos && ParseNumber(v.substr(0, x), w) &&
               ParseNumber(v.substr(x + 1), h) && w >= low && w <= high && h >= low && h <= high;
    };
    return {std::move(name),
            [get] {
                // No size known (no window): nothing is written.
                const auto [w, h] = get();
                if (w <= 0 || h <= 0) return std::string();
                return std::to_string(w) + "x" + std::to_string(h);
            },
            [parse, low, high](const std::string& v) {
                int w = 0, h = 0;
                if (parse(v, w, h)) return std::string();
                return Quoted(v) + " is not a width and height (640x560), each " + Range(low, high);
            },
            [parse, set](const std::string& v) {
                int w = 0, h = 0;
                if (parse(v, w, h)) set(w, h);
            }};
}

std::string TSettings::DefaultFile() {
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/quorl/settings";
    // Reached when XDG_CONFIG_HOME is unset, empty or relative. An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/quorl/settings";
    return "";
}

void TSettings::Keep(TKeptSetting setting) {
    for (TKeptSetting& k : kept_) {
        if (k.name != setting.name) continue;
        // Replacing in place keeps the setting's position, and with it the order in which Apply
        // and Text go through the settings.
        k = std::move(setting);
        return;
    }
    kept_.push_back(std::move(setting));
}

// Values gather in a local list and reach read_ only at the end, so a failure leaves nothing, not
// even from an earlier read. Settings must be kept before this runs: a name kept later gets its
// value from Apply unchecked.
bool TSettings::Read(const std::string& text, std::string& problem) {
    read_.clear();
    if (text.size() > MAX_SETTINGS_BYTES) {
        problem = "larger than " + std::to_string(MAX_SETTINGS_BYTES / 1024) + " KiB";
        return false;
    }
    std::vector<std::pair<std::string, std::string>> values;
    size_t start = 0;
    for (int line = 1; start < text.size(); line++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string content = text.substr(start, end - start);
        start = end + 1;
        // A line ending in CR LF loses its CR here; otherwise the control character test below
        // would refuse it.
        if (!content.empty() && content.back() == '\r') content.pop_back();
        const std::string where = "line " + std::to_string(line) + ": ";
        for (char c : content) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused. Comment lines are tested as well.
            if (static_cast<unsigned char>(c) < ' ' && c != '\t') {
                problem = where + "not text";
                return false;
            }
        }
        content = Trimmed(content);
        // '#' starts a comment only at the head of a line: "level = 3 # low" has the value "3 #
        // low".
        if (content.empty() || content[0] == '#') continue;
        // The first '=' divides the line, so a value may contain more of them: "a = b=c" gives
        // "b=c".
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            problem = where + "no '=' after the name";
            return false;
        }
        const std::string name = Trimmed(content.substr(0, equals));
        const std::string value = Trimmed(content.substr(equals + 1));
        if (!IsName(name)) {
            problem = where + Quoted(name) + " is not a setting's name";
            return false;
        }
        for (const auto& [n, v] : values) {
            if (n != name) continue;
            problem = where + name + " is given twice";
            return false;
        }
        for (const TKeptSetting& k : kept_) {
            if (k.name != name) continue;
            // An empty value is checked like any other: a number refuses it, a text takes it.
            if (const std::string why = k.check(value); !why.empty()) {
                problem = where + name + ": " + why;
                return false;
            }
        }
        values.emplace_back(name, value);
    }
    read_ = std::move(values);
    return true;
}

bool TSettings::ReadFile(const std::string& path, std::string& problem) {
    read_.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // No file, as on a first run, is a success with nothing read, so Apply then changes
        // nothing.
        if (errno == ENOENT) return true;
        problem = std::strerror(errno);
        return false;
    }
    // Tested before opening, since opening a pipe could block.
    if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    // The size is tested before loading so that a huge file never fills memory; Read tests again
    // what was really read.
    if (size_t(st.st_size) > MAX_SETTINGS_BYTES) {
        problem = "larger than " + std::to_string(MAX_SETTINGS_BYTES / 1024) + " KiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = std::strerror(errno);
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return Read(text, problem);
}

// The pointer leads into read_ and is good only until the next Read of a text, ReadFile or Forget.
const std::string* TSettings::Read(const std::string& name) const {
    for (const auto& [n, v] : read_)
        if (n == name) return &v;
    return nullptr;
}

// Goes in the order the settings were kept, not the file's. A setting without a value read is left
// as it is.
void TSettings::Apply() {
    for (const TKeptSetting& k : kept_)
        if (const std::string* value = Read(k.name)) k.set(*value);
}

std::string TSettings::Text() const {
    std::string text = "# quorl's settings, written as it closes.\n";
    for (const TKeptSetting& k : kept_) {
        const std::string value = k.get();
        if (!value.empty()) text += k.name + " = " + value + "\n";
    }
    for (const auto& [name, value] : read_) {
        // A kept name is skipped even if its value now is empty. Writing it again from read_ would
        // give the name twice, and the next Read would refuse the file.
        const bool known = std::any_of(kept_.begin(), kept_.end(),
                                       [&](const TKeptSetting& k) { return k.name == name; });
        if (!known) text += name + " = " + value + "\n";
    }
    return text;
}

bool TSettings::WriteFile(const std::string& path, std::string& problem) const {
    const size_t slash = path.rfind('/');
    // A bare file name or one directly under the root has no folder to make.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), problem))
        return false;
    std::string error;
    if (SafeWriteFile(path, Text(), &error)) return true;
    problem = error;
    return false;
}

bool TSettings::Forget(const std::string& path, std::string& problem) {
    // What was read is dropped even if the file cannot be removed. The settings keep their present
    // values, so a later WriteFile creates the file again, without the unknown names.
    read_.clear();
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    problem = path + ": " + std::strerror(errno);
    return false;
}
