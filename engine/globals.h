#pragma once

// The program-wide objects are built before main in one fixed order, across files. Each one
// built at run time is given its place with [[gnu::init_priority(place)]]: lower places first,
// all before any other object of the program, each destroyed in the reverse order. A host with
// objects of its own to build among the engine's takes the places in between (the window
// program: gui/program_objects.cpp). The move generator, TMetrics, TKillers and PositionalWeigth
// are constinit, complete when the program is loaded.
inline constexpr int BUILD_HASH_TABLE = 1100;
inline constexpr int BUILD_SEARCHER = 1300;
