// The interactive composition segment read into the composition model:
// pages, their effect sequences, button overlap groups and buttons.
#include <new>

#include "ig_decode/api/ig_decode.h"
#include "ig_decode/model/ig_model.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kIdentityBytes = 9;
constexpr u32 kWindowBytes = 9;
constexpr u32 kEffectBytes = 5;
constexpr u32 kObjectBytes = 8;
constexpr u32 kGroupBytes = 3;
constexpr u32 kButtonBytes = 35;
// Page id to UO mask, two empty effect sequences, frame rate to group count.
constexpr u32 kPageBytes = 10 + 2 * 2 + 7;
constexpr u8 kCropped = 0x80;
constexpr u8 kForced = 0x40;
constexpr u8 kFlag = 0x80;

template <typename T>
T* AllocZeroed(u32 count) {
    void* memory = OS_MemAlloc(count * static_cast<u32>(sizeof(T)));
    if (!memory) return nullptr;
    T* first = static_cast<T*>(memory);
    for (u32 i = 0; i < count; ++i) new (first + i) T{};
    return first;
}

// A 33-bit time stamp in the low bits of five bytes, in the 45 kHz form.
u32 ReadTimeout(ByteReader& in) {
    const u32 high = in.be8() & 1;
    return high << 31 | in.be32() >> 1;
}

bool Fits(const ByteReader& in, u32 count, u32 each) { return u64{count} * each <= in.left(); }

constexpr const char* kSequenceCutShort = "IGLoadICSPageEffects(): effect sequence runs past the segment\n";

// A count of `each`-byte records that the bytes left cannot hold.
bool SequenceHolds(const ByteReader& in, u32 count, u32 each) {
    if (Fits(in, count, each)) return true;
    AppLog("%s", kSequenceCutShort);
    return false;
}

bool ReadCompositionObject(ByteReader& in, tag_CompositionObject& o) {
    o.objectId = in.be16();
    o.windowId = in.be8();
    const u8 flags = in.be8();
    o.cropped = (flags & kCropped) ? 1 : 0;
    o.forced = (flags & kForced) ? 1 : 0;
    o.x = in.be16();
    o.y = in.be16();
    if (o.cropped) {
        o.cropX = in.be16();
        o.cropY = in.be16();
        o.cropWidth = in.be16();
        o.cropHeight = in.be16();
    }
    if (!in.ok()) return false;
    if (o.windowId >= kIgWindows) {
        AppLog("IGLoadICSPageEffects(): composition object window id %d is out of range\n", o.windowId);
        return false;
    }
    return true;
}

bool ReadEffect(ByteReader& in, IGEffect& e) {
    e.duration = in.be24();
    e.paletteId = in.be8();
    const u8 count = in.be8();
    if (!in.ok()) return false;
    if (count > kIgCompositionObjects) {
        AppLog("IGLoadICSPageEffects(): Num Comp Objs was too large: %d\n", count);
        return false;
    }
    if (!SequenceHolds(in, count, kObjectBytes)) return false;
    e.objectCount = count;
    for (u32 i = 0; i < count; ++i)
        if (!ReadCompositionObject(in, e.objects[i])) return false;
    return true;
}

bool ReadEffects(ByteReader& in, IGEffectSequence& s, u8 pageId, bool inEffects) {
    const u8 windows = in.be8();
    if (!in.ok()) return false;
    if (windows > kIgWindows) {
        AppLog("IGLoadICSPageEffects(): Num Windows was too large: %d\n", windows);
        return false;
    }
    if (!SequenceHolds(in, windows, kWindowBytes)) return false;
    s.windowCount = windows;
    for (u32 i = 0; i < windows; ++i) {
        const u8 id = in.be8();
        if (id >= kIgWindows) {
            AppLog("IGLoadICSPageEffects(): window id %d is out of range\n", id);
            return false;
        }
        s.windows[id] = IGWindow{.x = in.be16(), .y = in.be16(), .width = in.be16(), .height = in.be16()};
    }
    const u8 effects = in.be8();
    if (!in.ok()) return false;
    if (effects > kIgEffects) {
        AppLog("IGLoadICSPageEffects(): Num Effects was too large: %d\n", effects);
        return false;
    }
    if (!SequenceHolds(in, effects, kEffectBytes)) return false;
    s.effectCount = effects;
    for (u32 i = 0; i < effects; ++i) {
        IGEffect& e = s.effects[i];
        if (!ReadEffect(in, e)) return false;
        e.index = static_cast<u8>(i);
        e.pageId = pageId;
        e.inEffect = inEffects ? 1 : 0;
    }
    return true;
}

bool ReadButton(ByteReader& in, _tag_Button& b) {
    b.buttonId = in.be16();
    b.numericSelectValue = in.be16();
    b.autoAction = (in.be8() & kFlag) ? 1 : 0;
    b.x = in.be16();
    b.y = in.be16();
    b.upperButtonId = in.be16();
    b.lowerButtonId = in.be16();
    b.leftButtonId = in.be16();
    b.rightButtonId = in.be16();
    b.normalStartObjectId = in.be16();
    b.normalEndObjectId = in.be16();
    b.normalRepeat = (in.be8() & kFlag) ? 1 : 0;
    b.selectedSoundId = in.be8();
    b.selectedStartObjectId = in.be16();
    b.selectedEndObjectId = in.be16();
    b.selectedRepeat = (in.be8() & kFlag) ? 1 : 0;
    b.activatedSoundId = in.be8();
    b.activatedStartObjectId = in.be16();
    b.activatedEndObjectId = in.be16();
    const u16 commands = in.be16();
    if (!in.ok()) return false;
    if (commands > kIgNavigationCommands) {
        AppLog("IGLoadICSPageBogs(): button %d has too many navigation commands: %d\n", b.buttonId, commands);
        return false;
    }
    const auto bytes = in.bytes(u32{commands} * kIgNavigationCommandBytes);
    if (!in.ok()) return false;
    b.commandCount = commands;
    for (u32 i = 0; i < bytes.size(); ++i)
        b.commands[i / kIgNavigationCommandBytes][i % kIgNavigationCommandBytes] = bytes[i];
    b.currentObjectId = kIgNoObject;
    b.state = 0;
    return true;
}

bool ReadGroup(ByteReader& in, IGButtonOverlapGroup& g, u8 pageId, u8 groupIndex) {
    g.defaultValidButtonId = in.be16();
    const u8 count = in.be8();
    if (!in.ok()) return false;
    if (count == 0) {
        AppLog("IGLoadICSPageBogs(): there are no buttons in the bog");
        return true;
    }
    if (!Fits(in, count, kButtonBytes)) {
        AppLog("IGLoadICSPageBogs(): %d buttons do not fit the segment\n", count);
        return false;
    }
    g.buttons = AllocZeroed<_tag_Button>(count);
    if (!g.buttons) {
        AppLog("IGLoadICSPageBogs(): Failed to get space for ics->page->bogs->buttons");
        return false;
    }
    g.buttonCount = count;
    for (u32 i = 0; i < count; ++i) {
        _tag_Button& b = g.buttons[i];
        if (!ReadButton(in, b)) {
            AppLog("IGLoadICSPageBogs(): button %d runs past the segment or its tables\n",
                   static_cast<int>(i));
            return false;
        }
        b.pageId = pageId;
        b.indexInGroup = static_cast<u8>(i);
        b.groupIndex = groupIndex;
    }
    return true;
}

bool ReadPage(ByteReader& in, IGPage& p) {
    p.pageId = in.be8();
    p.version = in.be8();
    p.uoMask = in.be64();
    u32 consumed = 0;
    if (IGLoadICSPageEffects(nullptr, in, &p.inEffects, p.pageId, true, &consumed) != IG_STATUS_OK) {
        AppLog("IGLoadICSPages(): Couldn't load in Effects of page");
        return false;
    }
    if (IGLoadICSPageEffects(nullptr, in, &p.outEffects, p.pageId, false, &consumed) != IG_STATUS_OK) {
        AppLog("IGLoadICSPages(): Couldn't load out Effects of page");
        return false;
    }
    p.animationFrameRateCode = in.be8();
    p.defaultSelectedButtonId = in.be16();
    p.defaultActivatedButtonId = in.be16();
    p.paletteId = in.be8();
    const u8 groups = in.be8();
    if (!in.ok() || !Fits(in, groups, kGroupBytes)) {
        AppLog("IGLoadICSPages(): page %d runs past the segment\n", p.pageId);
        return false;
    }
    if (groups == 0) return true;
    p.groups = AllocZeroed<IGButtonOverlapGroup>(groups);
    if (!p.groups) {
        AppLog("IGLoadICSPages(): Failed to allocate ics->page->bogs");
        return false;
    }
    p.groupCount = groups;
    for (u32 i = 0; i < groups; ++i) {
        if (!ReadGroup(in, p.groups[i], p.pageId, static_cast<u8>(i))) {
            AppLog("IGLoadICSPages(): Failed to load the ICS Page Bogs");
            return false;
        }
    }
    return true;
}

}  // namespace

u32 IGReadICSIdentity(const u8* body, u32 length, tag_InteractiveCompositionSegment* ics) {
    if (!body || length < kIdentityBytes) {
        AppLog("IGLoadICS(): composition of %u bytes is too short\n", length);
        return IG_STATUS_FAILURE;
    }
    ByteReader in{std::span{body, length}};
    ics->videoWidth = in.be16();
    ics->videoHeight = in.be16();
    ics->frameRateCode = in.be8() >> 4;
    ics->compositionNumber = in.be16();
    ics->compositionState = in.be8() >> 6;
    return IG_STATUS_OK;
}

u32 IGLoadICSPageEffects(tag_IGInfo*, ByteReader& in, IGEffectSequence* sequence, u8 pageId, bool inEffects,
                         u32* consumed) {
    const std::size_t start = in.pos();
    const bool read = ReadEffects(in, *sequence, pageId, inEffects);
    *consumed = static_cast<u32>(in.pos() - start);
    if (read && in.ok()) return IG_STATUS_OK;
    if (!in.ok()) AppLog("%s", kSequenceCutShort);
    return IG_STATUS_FAILURE;
}

u32 IGReadICSPages(const u8* body, u32 length, tag_InteractiveCompositionSegment* ics) {
    if (!body) return IG_STATUS_FAILURE;
    ByteReader in{std::span{body, length}};
    in.skip(kIdentityBytes);
    ics->dataLength = in.be24();
    ics->model = in.be8();
    if (!(ics->model & kIgStreamModelPreloaded)) {
        ics->compositionTimeout = ReadTimeout(in);
        ics->selectionTimeout = ReadTimeout(in);
    }
    ics->userTimeoutDuration = in.be24();
    const u8 pages = in.be8();
    if (!in.ok() || !Fits(in, pages, kPageBytes)) {
        AppLog("IGLoadICS(): composition of %u bytes is too short for its pages\n", length);
        return IG_STATUS_FAILURE;
    }
    if (pages == 0) return IG_STATUS_OK;
    ics->pages = AllocZeroed<IGPage>(pages);
    if (!ics->pages) {
        AppLog("IGLoadICS(): No memory available for ICS Pages");
        return IG_STATUS_FAILURE;
    }
    ics->pageCount = pages;
    for (u32 i = 0; i < pages; ++i) {
        if (!ReadPage(in, ics->pages[i])) {
            AppLog("IGLoadICS(): failed call to IGLoadICSPages()");
            IGFreeICSPages(ics);
            return IG_STATUS_FAILURE;
        }
    }
    return IG_STATUS_OK;
}

void IGFreeICSPages(tag_InteractiveCompositionSegment* ics) {
    if (!ics->pages) return;
    for (u32 i = 0; i < ics->pageCount; ++i) {
        IGPage& p = ics->pages[i];
        if (!p.groups) continue;
        for (u32 g = 0; g < p.groupCount; ++g) OS_MemFree(p.groups[g].buttons);
        OS_MemFree(p.groups);
    }
    OS_MemFree(ics->pages);
    ics->pages = nullptr;
    ics->pageCount = 0;
}
