#pragma once

// The program-wide objects that have no header of their own to be declared in.
class TStatusBar;

extern TStatusBar* StatusBar;
