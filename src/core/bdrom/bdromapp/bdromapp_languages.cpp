// The tables behind the host's language, country and parental-level indexes.
// The host's menus number the languages this way; the empty rows are gaps in
// that numbering, not languages without a code.
#include <cstddef>
#include <iterator>

#include "core/bdrom/bdromapp/bdromapp_codes.h"

namespace {

// Index i is row i; a null row is an empty entry.
constexpr const char* kLanguages[] = {
    nullptr, "eng", "fra", "spa", "ita", "deu", "nld", "por", "zho", "jpn",  //   0
    "tha",   "swe", "nor", "dan", "fin", "heb", nullptr, "aar", "abk", "afr",  //  10
    "ara",   nullptr, "asm", "aym", "aze", "bak", "bel", "bul", "bih", "bis",  //  20
    "ben",   "bod", "bre", "cat", "cos", "ces", "cym", nullptr, "ell", "epo",  //  30
    "est",   "eus", "fas", "fij", "fao", "fry", "gle", "gae", "glg", "grn",  //  40
    "guj",   "hau", "hin", "hrv", "hun", "hye", "ina", "ine", "ipk", "ind",  //  50
    "isl",   "yid", "jav", "kat", "kaz", "kal", nullptr, "kan", "kor", "kas",  //  60
    "kur",   "kyr", "lat", "lin", "lao", "lit", "lav", "mlg", "mri", "mkd",  //  70
    "mal",   "mon", "mol", "mar", "msa", "mlt", "mya", "nau", "nep", nullptr,  //  80
    "orm",   "ori", "pan", "pol", "pus", "por", "que", "roh", nullptr, "ron",  //  90
    "rus",   "kin", "san", "snd", "sag", nullptr, "sin", "slk", "slv", "smo",  // 100
    "sna",   "som", "sqi", "srp", "ssw", nullptr, "sun", "swa", "tam", "tel",  // 110
    "tgk",   "tir", "tuk", "tgl", nullptr, "tog", "tur", "tso", "tat", "twi",  // 120
    "ukr",   "urd", "uzb", "vie", "vol", "wol", "xho", "yor", "zul",           // 130
};
static_assert(std::size(kLanguages) == 139);

struct Country {
    u32 index;
    char letters[2];
};
// Searched in order; row 0 is also the answer for an index no row holds.
constexpr Country kCountries[] = {
    {0, {' ', ' '}}, {1, {'A', 'R'}},  {2, {'A', 'U'}},  {3, {'A', 'T'}},  {4, {'B', 'E'}},
    {5, {'B', 'O'}}, {6, {'B', 'R'}},  {7, {'C', 'A'}},  {8, {'C', 'L'}},  {9, {'C', 'N'}},
    {10, {'C', 'O'}}, {11, {'C', 'R'}}, {12, {'D', 'K'}}, {13, {'E', 'C'}}, {14, {'S', 'V'}},
    {15, {'E', 'G'}}, {16, {'F', 'I'}}, {17, {'F', 'R'}}, {18, {'D', 'E'}}, {19, {'G', 'B'}},
    {20, {'G', 'R'}}, {21, {'G', 'L'}}, {22, {'H', 'K'}}, {23, {'H', 'U'}}, {24, {'I', 'L'}},
    {25, {'I', 'T'}}, {26, {'J', 'M'}}, {27, {'J', 'P'}}, {28, {'M', 'X'}}, {29, {'M', 'C'}},
    {30, {'N', 'L'}}, {31, {'N', 'Z'}}, {32, {'N', 'O'}}, {33, {'P', 'L'}}, {34, {'P', 'T'}},
    {35, {'R', 'O'}}, {36, {'R', 'U'}}, {37, {'Z', 'A'}}, {38, {'K', 'R'}}, {39, {'E', 'S'}},
    {40, {'S', 'E'}}, {41, {'C', 'H'}}, {42, {'T', 'R'}}, {43, {'U', 'S'}}, {44, {'E', 'U'}},
};
static_assert(std::size(kCountries) == 45);

// Index 8 and above: no limit.
constexpr u32 kParentalLevels[] = {255, 0, 0, 8, 13, 15, 17, 18};
constexpr u32 kNoParentalLimit = 255;

}  // namespace

u32 bdromapp::LanguageCode(u8 index) {
    if (index >= std::size(kLanguages) || !kLanguages[index]) return kNoLanguage;
    const char* l = kLanguages[index];
    return u32(u8(l[0])) << 16 | u32(u8(l[1])) << 8 | u32(u8(l[2]));
}

u32 bdromapp::CountryCode(u8 index) {
    const Country* found = &kCountries[0];
    for (const Country& c : kCountries)
        if (c.index == index) {
            found = &c;
            break;
        }
    return u32(u8(found->letters[0])) << 8 | u32(u8(found->letters[1]));
}

u32 bdromapp::ParentalLevel(u8 index) {
    return index < std::size(kParentalLevels) ? kParentalLevels[index] : kNoParentalLimit;
}
