#pragma once

// The positions the search is measured on, from the opening through the middle game to
// endings with kings (position text, side to move first).
inline constexpr const char* BENCH_POSITIONS[] = {
    "B:W21-32:B1-12",
    "B:W17,19,21,24-32:B1-7,9-12,15",
    "B:W18,19,21,23,25-32:B1-4,6-12,14",
    "W:W21-25,27,28,30-32:B1-3,5,8,11,12,14,15,18",
    "W:W13,20,23,25-32:B1-4,7,8,10-12,14,18",
    "B:W5,21,23-28,30,31:B2,6-8,10-12,14,15,18",
    "B:W14,15,20-23,26,29,31,32:B1,2,5,7,8,11-13,16,24",
    "W:W10,20-23,25,27,28,32:B3,5,11,12,14-16,18",
    "W:W5,25-27,29-32:B1-3,6,8,10,12,21",
    "B:WK8,14,17,18,29,31,32:B1,2,5,7,19,24,K30",
    "W:WK2,5,9,17,27,30-32:B1,3,15,16,19-22",
    "B:WK6,7,9,20,21,25:B8,12,15,K32",
    "B:WK9,13,17,19,30,32:B7,K18,20,21,24",
    "B:WK7,10,K19,29:B1,K22,K26,27",
    "W:WK8,15,17,22,28,30:B16,K23,K29",
};
inline constexpr int BENCH_POSITION_COUNT = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);
