// Picture-quality settings of the decode windows.
//
// Decisions recorded here:
// - The window handle is taken again under the platform mutex, and the
//   single-value getters read under it too (the platform does not serialise
//   its callers): a window closed meanwhile answers PE_INVALID_STATE instead of
//   being used after its close.
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"

#include <array>
#include <atomic>
#include <cstring>

#include "decoder/bdvd_display.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

using Settings = bdvd_decode_window_settings;

// ---- the single-value family of the main window ------------------------------

// Reads the main window's settings under the platform mutex, lets `change`
// edit them and writes them back when it answers true (false: the member
// already held the value).
template <class Change>
u32 ChangeMainWindow(void* pe, const char* name, Change change) {
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_window* window = WexaDecodeWindow.load();
    if (!window) return PE_INVALID_STATE;
    Settings s{};
    if (bdvd_decode_window_get(window, &s) != bdvd_ok) {
        AppLog("%s: bdvd_decode_window_get failed\n", name);
        return PE_FAILURE;
    }
    if (!change(s)) return PE_SUCCESS;
    if (bdvd_decode_window_set(window, &s) != bdvd_ok) {
        AppLog("%s: bdvd_decode_window_set failed\n", name);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

template <class Member>
u32 SetMember(void* pe, const char* name, Member Settings::*member, Member value) {
    return ChangeMainWindow(pe, name, [&](Settings& s) {
        if (s.*member == value) return false;
        s.*member = value;
        return true;
    });
}

// Checks shared by every setter of the family, before its range test.
u32 SetterPrecheck(void* pe) {
    if (!pe) return PE_INVALID_HANDLE;
    return WexaDecodeWindow.load() ? PE_SUCCESS : PE_INVALID_STATE;
}

// A setter whose value must be 0 to `limit`.
template <class Member>
u32 SetRanged(void* pe, const char* name, const char* valueName, u32 limit, Member Settings::*member,
              u32 value) {
    if (const u32 rc = SetterPrecheck(pe); rc != PE_SUCCESS) return rc;
    if (value > limit) {
        AppLog("%s: %s value, %lu, is out of range\n", name, valueName, static_cast<unsigned long>(value));
        return PE_INVALID_PARAM;
    }
    return SetMember(pe, name, member, static_cast<Member>(value));
}

u32 SetSigned(void* pe, const char* name, i16 Settings::*member, i16 value) {
    if (const u32 rc = SetterPrecheck(pe); rc != PE_SUCCESS) return rc;
    return SetMember(pe, name, member, value);
}

// Reads the main window's settings for a getter; `out` is written by the
// caller only on PE_SUCCESS.
u32 ReadMainWindow(void* pe, const void* out, const char* name, Settings& s) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!out) return PE_INVALID_PARAM;
    if (!WexaDecodeWindow.load()) return PE_INVALID_STATE;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_window* window = WexaDecodeWindow.load();
    if (!window) return PE_INVALID_STATE;
    if (bdvd_decode_window_get(window, &s) != bdvd_ok) {
        AppLog("%s: bdvd_decode_window_get failed\n", name);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

template <class Out, class Member>
u32 GetMember(void* pe, const char* name, Member Settings::*member, Out* out) {
    Settings s{};
    const u32 rc = ReadMainWindow(pe, out, name, s);
    if (rc == PE_SUCCESS) *out = static_cast<Out>(s.*member);  // widened by the member's own sign
    return rc;
}

// ---- little-endian fields of the filtering record ------------------------------

u32 Le(const u8* p, std::size_t bytes) {
    u32 v = 0;
    for (std::size_t i = bytes; i-- > 0;) v = v << 8 | p[i];
    return v;
}
void PutLe(u8* p, std::size_t bytes, u32 v) {
    for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// How a record field meets its window member.
enum class Field : u8 {
    S16,       // 16 bits <-> signed 16-bit member
    U8,        // 8 bits <-> 8-bit member
    U16,       // 16 bits <-> 16-bit member
    U32,       // 32 bits <-> 32-bit member
    Flag,      // 32 bits, non-zero <-> byte 1
    U16ToU32,  // 16 bits widened without sign <-> 32-bit member (read back: low 16 bits)
    S8ToS16    // signed byte widened with sign <-> signed 16-bit member (read back: low byte)
};

struct FilterField {
    u8 offset;
    Field kind;
    void* (*member)(Settings&);
};

#define PE_FILTER_FIELD(offset, kind, path)                               \
    FilterField {                                                         \
        offset, Field::kind, [](Settings& s) -> void* { return &s.path; } \
    }

constexpr std::array kFilterFields{
    PE_FILTER_FIELD(0, S16, contrast),
    PE_FILTER_FIELD(2, S16, saturation),
    PE_FILTER_FIELD(4, S16, hue),
    PE_FILTER_FIELD(6, S16, brightness),
    PE_FILTER_FIELD(8, Flag, filter.switches[0]),
    PE_FILTER_FIELD(12, U32, filter.params[0]),
    PE_FILTER_FIELD(16, Flag, filter.switches[1]),
    PE_FILTER_FIELD(20, U32, filter.params[1]),
    PE_FILTER_FIELD(24, Flag, filter.switches[2]),
    PE_FILTER_FIELD(28, U32, filter.params[2]),
    PE_FILTER_FIELD(32, U8, filter.byte_1),
    PE_FILTER_FIELD(33, U8, auto_flesh),
    PE_FILTER_FIELD(34, U8, green_stretch),
    PE_FILTER_FIELD(35, U8, blue_stretch),
    PE_FILTER_FIELD(36, Flag, filter.switches[3]),
    PE_FILTER_FIELD(40, U16, filter.levels[0]),
    PE_FILTER_FIELD(42, U16, filter.levels[1]),
    PE_FILTER_FIELD(44, U16, filter.levels[2]),
    PE_FILTER_FIELD(46, U16, filter.levels[3]),
    PE_FILTER_FIELD(48, U16, filter.levels[4]),
    PE_FILTER_FIELD(50, U16, filter.levels[5]),
    PE_FILTER_FIELD(52, U16, black_stretch),
    PE_FILTER_FIELD(54, U16, white_stretch),
    PE_FILTER_FIELD(56, U32, filter.params[3]),
    PE_FILTER_FIELD(60, U32, filter.params[4]),
    PE_FILTER_FIELD(64, S8ToS16, filter.offsets[0]),
    PE_FILTER_FIELD(65, S8ToS16, filter.offsets[1]),
    PE_FILTER_FIELD(68, Flag, filter.switches[4]),
    PE_FILTER_FIELD(72, U16ToU32, filter.params[5]),
    PE_FILTER_FIELD(74, U16ToU32, filter.params[6]),
    PE_FILTER_FIELD(76, U16ToU32, filter.params[7]),
    PE_FILTER_FIELD(80, Flag, filter.switches[5]),
    PE_FILTER_FIELD(84, Flag, filter.switches[6]),
    PE_FILTER_FIELD(88, U16ToU32, filter.params[8]),
    PE_FILTER_FIELD(90, U16ToU32, filter.params[9]),
    PE_FILTER_FIELD(92, U16ToU32, filter.params[10]),
    PE_FILTER_FIELD(94, U16ToU32, filter.params[11]),
    PE_FILTER_FIELD(96, U16ToU32, filter.params[12]),
    PE_FILTER_FIELD(100, Flag, filter.switches[7]),
    PE_FILTER_FIELD(104, U16ToU32, filter.params[13]),
    PE_FILTER_FIELD(106, U16ToU32, filter.params[14]),
    PE_FILTER_FIELD(108, Flag, filter.switches[8]),
    PE_FILTER_FIELD(112, U16ToU32, filter.params[15]),
    PE_FILTER_FIELD(114, U16ToU32, filter.params[16]),
    PE_FILTER_FIELD(116, Flag, filter.switches[9]),
};

#undef PE_FILTER_FIELD

void StoreFilterField(const FilterField& f, const u8* record, Settings& s) {
    void* m = f.member(s);
    const u8* p = record + f.offset;
    switch (f.kind) {
        case Field::S16:
            *static_cast<i16*>(m) = static_cast<i16>(Le(p, 2));
            break;
        case Field::U8:
            *static_cast<u8*>(m) = p[0];
            break;
        case Field::U16:
            *static_cast<u16*>(m) = static_cast<u16>(Le(p, 2));
            break;
        case Field::U32:
            *static_cast<u32*>(m) = Le(p, 4);
            break;
        case Field::Flag:
            *static_cast<u8*>(m) = Le(p, 4) != 0 ? 1 : 0;
            break;
        case Field::U16ToU32:
            *static_cast<u32*>(m) = Le(p, 2);
            break;
        case Field::S8ToS16:
            *static_cast<i16*>(m) = static_cast<i8>(p[0]);
            break;
    }
}

void LoadFilterField(const FilterField& f, Settings& s, u8* record) {
    void* m = f.member(s);
    u8* p = record + f.offset;
    switch (f.kind) {
        case Field::S16:
            PutLe(p, 2, static_cast<u16>(*static_cast<i16*>(m)));
            break;
        case Field::U8:
            p[0] = *static_cast<u8*>(m);
            break;
        case Field::U16:
            PutLe(p, 2, *static_cast<u16*>(m));
            break;
        case Field::U32:
            PutLe(p, 4, *static_cast<u32*>(m));
            break;
        case Field::Flag:
            PutLe(p, 4, *static_cast<u8*>(m) != 0 ? 1 : 0);
            break;
        case Field::U16ToU32:
            PutLe(p, 2, *static_cast<u32*>(m) & 0xFFFF);
            break;
        case Field::S8ToS16:
            p[0] = static_cast<u8>(*static_cast<i16*>(m) & 0xFF);
            break;
    }
}

// ---- the deinterlacing record --------------------------------------------------

enum class Word : u8 {
    Enum,    // copied when at most `limit`, else left as it was (both ways)
    Switch,  // non-zero <-> byte 1
    Param    // copied
};

struct DeinterlaceWord {
    Word kind;
    u8 limit;
    void* (*member)(Settings&);
};

#define PE_DEINT_WORD(kind, limit, path)                                             \
    DeinterlaceWord {                                                                \
        Word::kind, limit, [](Settings& s) -> void* { return &s.deinterlacer.path; } \
    }

constexpr std::array<DeinterlaceWord, 25> kDeinterlaceWords{
    PE_DEINT_WORD(Enum, 7, mode),          PE_DEINT_WORD(Switch, 0, switch_a[0]),
    PE_DEINT_WORD(Switch, 0, switch_a[1]), PE_DEINT_WORD(Param, 0, param[0]),
    PE_DEINT_WORD(Param, 0, param[1]),     PE_DEINT_WORD(Param, 0, param[2]),
    PE_DEINT_WORD(Param, 0, param[3]),     PE_DEINT_WORD(Param, 0, param[4]),
    PE_DEINT_WORD(Param, 0, param[5]),     PE_DEINT_WORD(Param, 0, param[6]),
    PE_DEINT_WORD(Param, 0, param[7]),     PE_DEINT_WORD(Param, 0, param[8]),
    PE_DEINT_WORD(Param, 0, param[9]),     PE_DEINT_WORD(Param, 0, param[10]),
    PE_DEINT_WORD(Switch, 0, switch_b[0]), PE_DEINT_WORD(Switch, 0, switch_b[1]),
    PE_DEINT_WORD(Enum, 1, select2_a),     PE_DEINT_WORD(Enum, 1, select2_b),
    PE_DEINT_WORD(Enum, 3, select4),  // the record's signed test refuses the same words
    PE_DEINT_WORD(Param, 0, param_12),     PE_DEINT_WORD(Enum, 2, select3),
    PE_DEINT_WORD(Enum, 1, select2_c),     PE_DEINT_WORD(Switch, 0, switch_c[0]),
    PE_DEINT_WORD(Switch, 0, switch_c[1]), PE_DEINT_WORD(Switch, 0, switch_c[2]),
};

#undef PE_DEINT_WORD

void StoreDeinterlaceWord(const DeinterlaceWord& w, u32 value, Settings& s) {
    void* m = w.member(s);
    switch (w.kind) {
        case Word::Enum:
            if (value <= w.limit) *static_cast<u32*>(m) = value;
            break;
        case Word::Switch:
            *static_cast<u8*>(m) = value != 0 ? 1 : 0;
            break;
        case Word::Param:
            *static_cast<u32*>(m) = value;
            break;
    }
}

void LoadDeinterlaceWord(const DeinterlaceWord& w, Settings& s, u32& value) {
    void* m = w.member(s);
    switch (w.kind) {
        case Word::Enum:
            if (*static_cast<u32*>(m) <= w.limit) value = *static_cast<u32*>(m);
            break;
        case Word::Switch:
            value = *static_cast<u8*>(m) != 0 ? 1 : 0;
            break;
        case Word::Param:
            value = *static_cast<u32*>(m);
            break;
    }
}

// ---- blocks ------------------------------------------------------------------------

bdvd_decode_window* BlockWindow(u32 primary) {
    return primary ? WexaDecodeWindow.load() : WexaDecodeWindowScnd.load();
}

// Reads the chosen window under the platform mutex, applies `fill` and, for
// a setter, writes the settings back whatever they hold.
template <class Fill>
u32 BlockAccess(void* pe, u32 primary, const char* name, bool write, Fill fill) {
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_window* window = BlockWindow(primary);
    Settings s{};
    if (bdvd_decode_window_get(window, &s) != bdvd_ok) {
        AppLog("%s: bdvd_decode_window_get failed", name);
        return PE_FAILURE;
    }
    fill(s);
    if (write && bdvd_decode_window_set(window, &s) != bdvd_ok) {
        AppLog("%s: bdvd_decode_window_set failed", name);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

}  // namespace

extern "C" {

// ---- single values ------------------------------------------------------------

u32 PEiConfigureSetVideoQualityDynamicContrastWhiteStretch(void* pe, u32 value) {
    return SetRanged(pe, __func__, "dynamicContrastWhiteStretch", 2047, &Settings::white_stretch, value);
}
u32 PEiConfigureGetVideoQualityDynamicContrastWhiteStretch(void* pe, u32* value) {
    return GetMember(pe, __func__, &Settings::white_stretch, value);
}

u32 PEiConfigureSetVideoQualityDynamicContrastBlackStretch(void* pe, u32 value) {
    return SetRanged(pe, __func__, "dynamicContrastBlackStretch", 2047, &Settings::black_stretch, value);
}
u32 PEiConfigureGetVideoQualityDynamicContrastBlackStretch(void* pe, u32* value) {
    return GetMember(pe, __func__, &Settings::black_stretch, value);
}

u32 PEiConfigureSetVideoQualityBlueStretch(void* pe, u32 value) {
    return SetRanged(pe, __func__, "blueStretch", 4, &Settings::blue_stretch, value);
}
u32 PEiConfigureGetVideoQualityBlueStretch(void* pe, u32* value) {
    return GetMember(pe, __func__, &Settings::blue_stretch, value);
}

u32 PEiConfigureSetVideoQualityGreenStretch(void* pe, u32 value) {
    return SetRanged(pe, __func__, "greenStretch", 4, &Settings::green_stretch, value);
}
u32 PEiConfigureGetVideoQualityGreenStretch(void* pe, u32* value) {
    return GetMember(pe, __func__, &Settings::green_stretch, value);
}

u32 PEiConfigureSetVideoQualityAutoFlesh(void* pe, u32 value) {
    return SetRanged(pe, __func__, "autoFlesh", 4, &Settings::auto_flesh, value);
}
u32 PEiConfigureGetVideoQualityAutoFlesh(void* pe, u32* value) {
    return GetMember(pe, __func__, &Settings::auto_flesh, value);
}

u32 PEiConfigureSetVideoQualitySaturation(void* pe, i16 value) {
    return SetSigned(pe, __func__, &Settings::saturation, value);
}
u32 PEiConfigureGetVideoQualitySaturation(void* pe, i32* value) {
    return GetMember(pe, __func__, &Settings::saturation, value);
}

u32 PEiConfigureSetVideoQualityHue(void* pe, i16 value) {
    return SetSigned(pe, __func__, &Settings::hue, value);
}
u32 PEiConfigureGetVideoQualityHue(void* pe, i32* value) {
    return GetMember(pe, __func__, &Settings::hue, value);
}

u32 PEiConfigureSetVideoQualityContrast(void* pe, i16 value) {
    return SetSigned(pe, __func__, &Settings::contrast, value);
}
u32 PEiConfigureGetVideoQualityContrast(void* pe, i32* value) {
    return GetMember(pe, __func__, &Settings::contrast, value);
}

u32 PEiConfigureSetVideoQualityBrightness(void* pe, i16 value) {
    return SetSigned(pe, __func__, &Settings::brightness, value);
}
u32 PEiConfigureGetVideoQualityBrightness(void* pe, i32* value) {
    return GetMember(pe, __func__, &Settings::brightness, value);
}

u32 PEiConfigureSetVideoQualitySharpness(void* pe, i32 value) {
    static const char* const kName = "PEiConfigureSetVideoQualitySharpness";
    if (const u32 rc = SetterPrecheck(pe); rc != PE_SUCCESS) return rc;
    if (value != 0 && (value < -32768 || value > 32767))
        AppLog("%s: Sharpness level (%ld) exceeds valid range\n", kName, static_cast<long>(value));
    const i16 level = static_cast<i16>(value);
    return ChangeMainWindow(pe, kName, [&](Settings& s) {
        if (s.sharpness == level) return false;
        s.sharpness_enable = value != 0 ? 1 : 0;
        s.sharpness = level;
        return true;
    });
}
u32 PEiConfigureGetVideoQualitySharpness(void* pe, i32* value) {
    Settings s{};
    const u32 rc = ReadMainWindow(pe, value, __func__, s);
    if (rc == PE_SUCCESS) *value = s.sharpness_enable ? s.sharpness : 0;
    return rc;
}

u32 PEiConfigureSetVideoQualityPostProcMode(void* pe, i32 mode) {
    if (const u32 rc = SetterPrecheck(pe); rc != PE_SUCCESS) return rc;
    if (mode < bdvd_window_postproc_mode_0 || mode > bdvd_window_postproc_mode_3) {
        AppLog("%s: Invalid post processing mode setting, mode=%d\n", __func__, mode);
        return PE_FAILURE;
    }
    return SetMember(pe, __func__, &Settings::postproc_mode, static_cast<bdvd_window_postproc_mode>(mode));
}
u32 PEiConfigureGetVideoQualityPostProcMode(void* pe, i32* mode) {
    Settings s{};
    const u32 rc = ReadMainWindow(pe, mode, __func__, s);
    if (rc != PE_SUCCESS) return rc;
    // The window may hold a value outside the platform's enumeration: read
    // it as the word it is rather than as the enumeration.
    i32 stored = 0;
    static_assert(sizeof stored == sizeof s.postproc_mode);
    std::memcpy(&stored, &s.postproc_mode, sizeof stored);
    if (stored < bdvd_window_postproc_mode_0 || stored > bdvd_window_postproc_mode_3) {
        AppLog("%s: unknown bdvd_window_postproc_mode (%d)\n", __func__, stored);
        *mode = 4;
        return PE_FAILURE;
    }
    *mode = stored;
    return PE_SUCCESS;
}

// ---- blocks ----------------------------------------------------------------------

u32 PEiConfigureSetVideoDeinterlacing(void* pe, u32 primary,
                                      const _tagPE_ICONFIGURE_VIDEO_DEINTERLACING* record) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!record) return PE_NULL_POINTER;
    return BlockAccess(pe, primary, __func__, true, [&](Settings& s) {
        for (std::size_t i = 0; i < kDeinterlaceWords.size(); ++i)
            StoreDeinterlaceWord(kDeinterlaceWords[i], record->word[i], s);
    });
}

u32 PEiConfigureGetVideoDeinterlacing(void* pe, u32 primary, _tagPE_ICONFIGURE_VIDEO_DEINTERLACING* record) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!record) return PE_NULL_POINTER;
    return BlockAccess(pe, primary, __func__, false, [&](Settings& s) {
        for (std::size_t i = 0; i < kDeinterlaceWords.size(); ++i)
            LoadDeinterlaceWord(kDeinterlaceWords[i], s, record->word[i]);
    });
}

u32 PEiConfigureSetVideoFiltering(void* pe, u32 primary, const _tagPE_ICONFIGURE_VIDEO_FILTERING* record) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!record) return PE_NULL_POINTER;
    return BlockAccess(pe, primary, __func__, true, [&](Settings& s) {
        for (const FilterField& f : kFilterFields) StoreFilterField(f, record->bytes, s);
    });
}

u32 PEiConfigureGetVideoFiltering(void* pe, u32 primary, _tagPE_ICONFIGURE_VIDEO_FILTERING* record) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!record) return PE_NULL_POINTER;
    return BlockAccess(pe, primary, __func__, false, [&](Settings& s) {
        for (const FilterField& f : kFilterFields) LoadFilterField(f, s, record->bytes);
    });
}

u32 PEiConfigureSetLumaKeying(void* pe, u32 enable, const u8 key[3]) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!key) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_window* window = WexaDecodeWindowScnd.load();
    Settings s{};
    if (bdvd_decode_window_get(window, &s) != bdvd_ok) return PE_FAILURE;
    if (s.luma_key_enable == enable && std::memcmp(s.luma_key, key, sizeof s.luma_key) == 0)
        return PE_SUCCESS;
    s.luma_key_enable = enable != 0 ? 1 : 0;
    std::memcpy(s.luma_key, key, sizeof s.luma_key);
    return bdvd_decode_window_set(window, &s) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

}  // extern "C"
