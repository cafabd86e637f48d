// The host's language, country and parental-level indexes turned into
// register codes: the BD-ROM navigator's own language and parental tables,
// and the country table the DVD navigator shares. The host's menus number the
// languages this way; the empty rows are gaps in that numbering, not
// languages without a code.
#include <cstddef>
#include <iterator>

#include "core/bdrom/bdromapp/bdromapp_codes.h"
#include "util/host_countries.h"

namespace {

// Index i is row i; a null row is an empty entry.
constexpr const char* kLanguages[] = {
    nullptr, "eng",   "fra", "spa", "ita",   "deu",   "nld",   "por",   "zho",   "jpn",    //   0
    "tha",   "swe",   "nor", "dan", "fin",   "heb",   nullptr, "aar",   "abk",   "afr",    //  10
    "ara",   nullptr, "asm", "aym", "aze",   "bak",   "bel",   "bul",   "bih",   "bis",    //  20
    "ben",   "bod",   "bre", "cat", "cos",   "ces",   "cym",   nullptr, "ell",   "epo",    //  30
    "est",   "eus",   "fas", "fij", "fao",   "fry",   "gle",   "gae",   "glg",   "grn",    //  40
    "guj",   "hau",   "hin", "hrv", "hun",   "hye",   "ina",   "ine",   "ipk",   "ind",    //  50
    "isl",   "yid",   "jav", "kat", "kaz",   "kal",   nullptr, "kan",   "kor",   "kas",    //  60
    "kur",   "kyr",   "lat", "lin", "lao",   "lit",   "lav",   "mlg",   "mri",   "mkd",    //  70
    "mal",   "mon",   "mol", "mar", "msa",   "mlt",   "mya",   "nau",   "nep",   nullptr,  //  80
    "orm",   "ori",   "pan", "pol", "pus",   "por",   "que",   "roh",   nullptr, "ron",    //  90
    "rus",   "kin",   "san", "snd", "sag",   nullptr, "sin",   "slk",   "slv",   "smo",    // 100
    "sna",   "som",   "sqi", "srp", "ssw",   nullptr, "sun",   "swa",   "tam",   "tel",    // 110
    "tgk",   "tir",   "tuk", "tgl", nullptr, "tog",   "tur",   "tso",   "tat",   "twi",    // 120
    "ukr",   "urd",   "uzb", "vie", "vol",   "wol",   "xho",   "yor",   "zul",             // 130
};
static_assert(std::size(kLanguages) == 139);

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
    // An index no row holds gives row 0's blanks.
    const HostCountry* found = &kHostCountries[0];
    for (const HostCountry& c : kHostCountries)
        if (c.index == index) {
            found = &c;
            break;
        }
    return u32(u8(found->code[0])) << 8 | u32(u8(found->code[1]));
}

u32 bdromapp::ParentalLevel(u8 index) {
    return index < std::size(kParentalLevels) ? kParentalLevels[index] : kNoParentalLimit;
}
