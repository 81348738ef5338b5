#pragma once

// Per-ply storage of the searcher and the killer table: plies 0 to 49.
const int MAX_PLY = 50;
