#pragma once

// The window program's program-wide objects that have no header of their own to be declared in.
class TStatusBar;

extern TStatusBar* StatusBar;
