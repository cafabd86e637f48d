// The host's country numbering, shared by the DVD and BD-ROM navigators: the
// host names a country by its index in this table, the discs and the player
// registers by its two upper-case letters.
#pragma once

#include "util/types.h"

struct HostCountry {
    u32 index;
    char code[2];  // first letter first; index 0 is two blanks
};

inline constexpr HostCountry kHostCountries[] = {
    {0, {' ', ' '}},  {1, {'A', 'R'}},  {2, {'A', 'U'}},  {3, {'A', 'T'}},  {4, {'B', 'E'}},
    {5, {'B', 'O'}},  {6, {'B', 'R'}},  {7, {'C', 'A'}},  {8, {'C', 'L'}},  {9, {'C', 'N'}},
    {10, {'C', 'O'}}, {11, {'C', 'R'}}, {12, {'D', 'K'}}, {13, {'E', 'C'}}, {14, {'S', 'V'}},
    {15, {'E', 'G'}}, {16, {'F', 'I'}}, {17, {'F', 'R'}}, {18, {'D', 'E'}}, {19, {'G', 'B'}},
    {20, {'G', 'R'}}, {21, {'G', 'L'}}, {22, {'H', 'K'}}, {23, {'H', 'U'}}, {24, {'I', 'L'}},
    {25, {'I', 'T'}}, {26, {'J', 'M'}}, {27, {'J', 'P'}}, {28, {'M', 'X'}}, {29, {'M', 'C'}},
    {30, {'N', 'L'}}, {31, {'N', 'Z'}}, {32, {'N', 'O'}}, {33, {'P', 'L'}}, {34, {'P', 'T'}},
    {35, {'R', 'O'}}, {36, {'R', 'U'}}, {37, {'Z', 'A'}}, {38, {'K', 'R'}}, {39, {'E', 'S'}},
    {40, {'S', 'E'}}, {41, {'C', 'H'}}, {42, {'T', 'R'}}, {43, {'U', 'S'}}, {44, {'E', 'U'}},
};
