// Stream selection over a play item's STN table: which primary audio,
// subtitle, IG, secondary video and secondary audio stream to present, from
// the number held now, the user's languages and the player's capabilities.
// Pure decisions: nothing here writes a register or touches a decoder; the
// caller stores the answer and starts the streams.
//
// Numbers are 1-based positions in the table's array of their kind. The
// no-stream values: 255 (audio, secondary audio, secondary video) and 4095
// (subtitles); 254 for secondary video means an asynchronous
// picture-in-picture stream is due and is chosen when its stream begins.
//
// Each selection comes twice: the PbcStnSelect* form reads the registers
// through the PbcReg layer, the ...From form takes them as a snapshot, which
// is what the tests drive. Results: 0 with *result written; -1 a register
// that cannot be read, a player profile without secondary streams, or a
// sub-path that cannot be fetched; -2 a null table or result (then nothing
// is written).
//
// The subtitle language bits of PSR 48 to 61 are counted from the top of
// each register (position k is 1 << (31 - k)); see pbc_stn_languages.h for
// why, and for the bottom-up alternative that was not taken.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_languages.h"
#include "util/types.h"

inline constexpr u32 kPbcStnNoAudio = 255;
inline constexpr u32 kPbcStnNoSubtitle = 4095;
inline constexpr u32 kPbcStnNoSecondary = 255;
inline constexpr u32 kPbcStnAsyncPipDue = 254;

// The registers the selections read.
struct tagPBC_STN_PSRS {
    u32 audioCapability = 0;   // PSR 15: two-bit fields, 2 = surround output
    u32 audioLanguage = 0;     // PSR 16
    u32 subtitleLanguage = 0;  // PSR 17
    u32 stereoStatus = 0;      // PSR 22: bit 0 stereoscopic output in force
    u32 stereoCapability = 0;  // PSR 24: bit 6 read with PSR 22 by secondary audio
    u32 videoCapability = 0;   // PSR 29: bit 0 HD secondary video, bit 1 25/50 Hz
    u32 textCapability = 0;    // PSR 30: bits 3-7 character codes, bit 16 every language
    u32 profile = 0;           // PSR 31: player profile in bits 16-19
    u32 textLanguages[kPbcStnLanguagePsrCount] = {};  // PSR 48 to 61
};

// Reads the snapshot; -1 (logged with `caller`) when a register cannot be read.
int PbcStnReadPsrs(const char* caller, tagPBC_STN_PSRS* psrs);

int PbcStnSelectAudio(u32 current, const tagSTN_TABLE_db* table, u32* result);
int PbcStnSelectPGandST(u32 current, const tagSTN_TABLE_db* table, u32* result, u32 pip, u32 secondaryVideo);
int PbcStnSelectIG(u32 current, const tagSTN_TABLE_db* table, u32* result);
int PbcStnSelectSecondaryVideo(u32 current, const tagSTN_TABLE_db* table, u32* result, u32 anyKind,
                               u32 asyncAllowed);
int PbcStnSelectSecondaryAudio(u32 current, const tagSTN_TABLE_db* table, u32* result, u32 secondaryVideo,
                               u32 primaryAudio);

int PbcStnSelectAudioFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                          u32* result);
int PbcStnSelectPGandSTFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                            u32* result, u32 pip, u32 secondaryVideo);
int PbcStnSelectSecondaryVideoFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                                   u32* result, u32 anyKind, u32 asyncAllowed);
int PbcStnSelectSecondaryAudioFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                                   u32* result, u32 secondaryVideo, u32 primaryAudio);

// Capability tests: 1 yes, 0 no. Stream numbers are 1-based.
int pbcstnselectCheckAudioCapability(const tagPBC_STN_PSRS& psrs, u32 audio, const tagSTN_TABLE_db* table,
                                     u32 surround);
int pbcstnselectCheckSecondaryVideoCapability(const tagPBC_STN_PSRS& psrs, u32 video,
                                              const tagSTN_TABLE_db* table);
int pbcstnselectCheckTextSTCapability(const tagPBC_STN_PSRS& psrs, u32 subtitle,
                                      const tagSTN_TABLE_db* table);
int pbcstnselectCheckLanguageCapability(const tagPBC_STN_PSRS& psrs, const char* language);
