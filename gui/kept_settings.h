#pragma once

#include <string>
#include <vector>

class TSettings;

// quorl's settings between runs: the level, the play mode, sound, the board's orientation, the
// View popup's switches, the databases folder and the window's size. The program reads them as
// it starts and writes them as it ends; the window takes them as it is built. Tests that build
// the window themselves never read them, so the window starts as a fresh program does.

// The settings of the program, every one kept.
TSettings& ProgramSettings();

// Takes --reset-settings out of the arguments and reads the settings file, or with the option
// removes it. What went wrong is returned for the user, each a line ("settings file ...: line
// 3: level: '9' is not a number from 0 to 7; not used"); the program starts as without a file.
std::vector<std::string> ReadProgramSettings(int& argc, char** argv);
// The folder to take the databases from when none is named: the one kept, empty without.
std::string KeptEndgameFolder();
// The window and its frame take the values read, before they are shown: the first window after
// ReadProgramSettings, and no other.
void ApplyProgramSettings();
// Writes the settings as they stand now; what went wrong is returned, empty when all is well.
std::string WriteProgramSettings();
