// The details a game starts with in the Game Details dialog.
#include "gui/game_details.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "engine/searcher.h"
#include "gui/game_status.h"

// Supplies the values a game's details start with: the user's name, today's date and the
// computer's name with its level. DefaultDetails combines them without asking the system itself,
// since user and date come in as arguments. The name lookup tries the account's full name, then
// its login name, then USER, and passes over empty ones.
std::string UserName() {
    if (const passwd* account = getpwuid(getuid())) {
        // The full name is the first field of the comment.
        std::string full = account->pw_gecos ? account->pw_gecos : "";
        // Without a comma find gives npos, and substr then keeps the whole field.
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (account->pw_name && *account->pw_name) return account->pw_name;
    }
    if (const char* login = std::getenv("USER"); login && *login) return login;
    return "?";
}

std::string TodayPdnDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return PdnDate(local);
}

std::string ComputerPlayerName(int level) {
    if (level < 0 || level >= LEVEL_COUNT) return "quorl";
    std::string name = LEVELS[level].Name;
    name.erase(0, name.find_first_not_of(' '));
    return "quorl (" + name + ")";
}

TGameDetails DefaultDetails(const TPlayersSeen& seen, int playMode, int level,
                            const std::string& user, const std::string& today) {
    bool black = seen.computerBlack, white = seen.computerWhite;
    // The play mode counts only while no computer move was seen; after one, switching to TwoPlayer
    // still leaves that side to the computer.
    if (!black && !white) {
        black = playMode == AutoPlay;
        white = playMode != TwoPlayer;
    }
    const std::string computer = ComputerPlayerName(level);
    TGameDetails details;
    details.date = today;
    details.black = black ? computer : user;
    details.white = white ? computer : user;
    return details;
}
