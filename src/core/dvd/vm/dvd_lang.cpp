#include "core/dvd/vm/dvd_lang.h"

#include <cstring>

#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"

namespace {

constexpr u8 kFirstLanguage = 1;
constexpr u8 kLastLanguage = 138;

struct LanguagePair {
    char two[3];
    char three[4];
};

// dz, km, oc, rn, sh, st and tn have none; am, gd, ie, ky, mk, to and vo take
// their ISO 639-2 codes.
constexpr LanguagePair kLanguagePairs[] = {
    {"en", "eng"}, {"fr", "fra"}, {"es", "spa"}, {"it", "ita"}, {"de", "deu"}, {"nl", "nld"}, {"pt", "por"},
    {"zh", "zho"}, {"ja", "jpn"}, {"th", "tha"}, {"sv", "swe"}, {"no", "nor"}, {"da", "dan"}, {"fi", "fin"},
    {"iw", "heb"}, {"aa", "aar"}, {"ab", "abk"}, {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"as", "asm"},
    {"ay", "aym"}, {"az", "aze"}, {"ba", "bak"}, {"be", "bel"}, {"bg", "bul"}, {"bh", "bih"}, {"bi", "bis"},
    {"bn", "ben"}, {"bo", "tib"}, {"br", "bre"}, {"ca", "cat"}, {"co", "cos"}, {"cs", "ces"}, {"cy", "cym"},
    {"el", "ell"}, {"eo", "epo"}, {"et", "est"}, {"eu", "eus"}, {"fa", "fas"}, {"fj", "fij"}, {"fo", "fao"},
    {"fy", "fry"}, {"ga", "gle"}, {"gd", "gla"}, {"gl", "glg"}, {"gn", "grn"}, {"gu", "guj"}, {"ha", "hau"},
    {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"hy", "hye"}, {"ia", "ina"}, {"ie", "ile"}, {"ik", "ipk"},
    {"in", "ind"}, {"is", "ice"}, {"ji", "yid"}, {"jw", "jav"}, {"ka", "kat"}, {"kk", "kaz"}, {"kl", "kal"},
    {"kn", "kan"}, {"ko", "kor"}, {"ks", "kas"}, {"ku", "kur"}, {"ky", "kir"}, {"la", "lat"}, {"ln", "lin"},
    {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"}, {"mg", "mlg"}, {"mi", "mao"}, {"mk", "mkd"}, {"ml", "mal"},
    {"mn", "mon"}, {"mo", "mol"}, {"mr", "mar"}, {"ms", "msa"}, {"mt", "mlt"}, {"my", "mya"}, {"na", "nau"},
    {"ne", "nep"}, {"om", "orm"}, {"or", "ori"}, {"pa", "pan"}, {"pl", "pol"}, {"ps", "pus"}, {"qu", "que"},
    {"rm", "roh"}, {"ro", "ron"}, {"ru", "rus"}, {"rw", "kin"}, {"sa", "san"}, {"sd", "snd"}, {"sg", "sag"},
    {"si", "sin"}, {"sk", "slk"}, {"sl", "slv"}, {"sm", "smo"}, {"sn", "sna"}, {"so", "som"}, {"sq", "sqi"},
    {"sr", "srp"}, {"ss", "ssw"}, {"su", "sun"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"},
    {"ti", "tir"}, {"tk", "tuk"}, {"tl", "tgl"}, {"to", "ton"}, {"tr", "tur"}, {"ts", "tso"}, {"tt", "tat"},
    {"tw", "twi"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"vi", "vie"}, {"vo", "vol"}, {"wo", "wol"},
    {"xh", "xho"}, {"yo", "yor"}, {"zu", "zul"},
};

u16 CodeOf(const char (&two_letter)[2]) {
    return static_cast<u16>(static_cast<u8>(two_letter[0]) << 8 | static_cast<u8>(two_letter[1]));
}

}  // namespace

// The table holds "pt" twice (7 and 95); the later entry is the answer.
u8 get_language_code(u16 code) {
    for (u8 index = kLastLanguage; index >= kFirstLanguage; --index)
        if (CodeOf(lang_string[index]) == code) return index;
    return kLangRaw;
}

u32 ThreeLetterCode(const char (&two_letter)[2]) {
    for (const LanguagePair& pair : kLanguagePairs) {
        if (std::memcmp(pair.two, two_letter, 2) != 0) continue;
        return static_cast<u32>(static_cast<u8>(pair.three[0])) << 16 |
               static_cast<u32>(static_cast<u8>(pair.three[1])) << 8 | static_cast<u8>(pair.three[2]);
    }
    return 0;
}
