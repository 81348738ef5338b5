#pragma once

#include <string>

#include "record/details.h"

// What the Game Details dialog offers for a game that has none yet: today's date and the
// players as they sit at the board, the user by name and the computer as "quorl (level)".

// The user's full name from the account, else the login name; "?" when neither is known.
std::string UserName();
// Today in the PDN's form, "2027.01.05".
std::string TodayPdnDate();
// "quorl (5 Seconds/Move)" for a level of the Level menu.
std::string ComputerPlayerName(int level);

// The sides the computer played in the game so far, and the play mode (AutoPlay, NormalPlay,
// TwoPlayer) decide who sits where: a side the computer moved is its own, and without a
// computer move normal play gives it White (the user plays Black), auto play both sides and
// two-player neither.
struct TPlayersSeen {
    bool computerBlack = false;
    bool computerWhite = false;
};
TGameDetails DefaultDetails(const TPlayersSeen& seen, int playMode, int level,
                            const std::string& user, const std::string& today);
