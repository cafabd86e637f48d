// The IG loaders' reading of segment bytes into the composition model: the
// fields where they belong, and refusals that leave nothing allocated.
#include "ig_decode/model/ig_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ig_decode/api/ig_decode.h"
#include "ig_decode/api/ig_info.h"
#include "ig_segments.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

using igseg::Bytes;

// Encodes compositions, objects and palettes as segment bytes, runs the model's readers over them
// and compares fields, status and log lines. A composition is read in two steps, identity and then
// pages, which Load() chains and Loaded cleans up after. Menu() is the valid composition that the
// limit, truncation and refusal tests start from, changing one thing or cutting it short. Object
// and palette segments go to their own readers, and the last tests run the palette loader on a
// bare decoder record whose colour space and composition under construction they set themselves.
Bytes Command(u8 seed) {
    Bytes c(12);
    for (u32 i = 0; i < c.size(); ++i) c[i] = static_cast<u8>(seed + i);
    return c;
}

// Spreads different values over the fields so that a reader taking one for another is likely to be
// caught. Neighbours and position follow from the id: id 1 gives up 0, down 2 and y 201.
igseg::Button MenuButton(u16 id, u8 commands) {
    igseg::Button b;
    b.id = id;
    b.numeric = static_cast<u16>(id + 1);
    b.autoAction = 1;
    b.x = 100;
    b.y = static_cast<u16>(200 + id);
    b.up = static_cast<u16>(id - 1);
    b.down = static_cast<u16>(id + 1);
    b.left = 7;
    b.right = 8;
    b.normalStart = 1;
    b.normalEnd = 2;
    b.normalRepeat = 1;
    b.selectedSound = 3;
    b.selectedStart = 4;
    b.selectedEnd = 5;
    b.activatedSound = 6;
    b.activatedStart = 9;
    b.activatedEnd = 10;
    // The seed is id * 16 + i, so the commands of buttons 1 and 3 start at 16 and 48 and cannot be
    // mistaken for each other.
    for (u8 i = 0; i < commands; ++i) b.commands.push_back(Command(static_cast<u8>(id * 16 + i)));
    return b;
}

igseg::Window Win(u8 id, u16 x, u16 y, u16 width, u16 height) {
    igseg::Window w;
    w.id = id;
    w.x = x;
    w.y = y;
    w.width = width;
    w.height = height;
    return w;
}

// The crop fields are not set here. A caller that passes the 0x80 flag makes the encoded object 8
// bytes longer, and sets the crop values itself if they matter.
igseg::CompObject Obj(u16 id, u8 window, u16 x = 0, u16 y = 0, u8 flags = 0) {
    igseg::CompObject o;
    o.id = id;
    o.window = window;
    o.x = x;
    o.y = y;
    o.flags = flags;
    return o;
}

// Without objects this is an effect that has just a duration and a palette, which the reader must
// step over correctly to find the next one.
igseg::Effect Eff(u32 duration, u8 palette, std::vector<igseg::CompObject> objects = {}) {
    igseg::Effect e;
    e.duration = duration;
    e.palette = palette;
    e.objects = std::move(objects);
    return e;
}

igseg::Group Grp(u16 defaultValid, std::vector<igseg::Button> buttons = {}) {
    igseg::Group g;
    g.defaultValid = defaultValid;
    g.buttons = std::move(buttons);
    return g;
}

// Two pages: the first with effects on both sides, a cropped composition
// object and two groups, the second with a group of no buttons.
igseg::Composition Menu() {
    igseg::Composition c;
    c.number = 0x1234;
    c.state = 2;
    c.dataLength = 0xABCDEF;
    // The popup model, whose bytes include the composition and selection timeouts; with 0x80 those
    // two are left out.
    c.model = 0x40;
    c.compositionTimeout = 0x1'0000'0002;  // bit 32 set
    c.selectionTimeout = 0x0'8000'0004;
    c.userTimeout = 0x123456;
    igseg::Page p0;
    p0.version = 3;
    // Eight different byte values, so that a wrong byte order shows up in the loaded mask.
    p0.uoMask = 0x0102030405060708;
    p0.frameRate = 2;
    p0.defaultSelected = 1;
    p0.palette = 5;
    p0.in.windows = {Win(1, 10, 20, 30, 40)};
    igseg::CompObject cropped = Obj(7, 1, 11, 21, 0xC0);
    cropped.cropX = 1;
    cropped.cropY = 2;
    cropped.cropWidth = 3;
    cropped.cropHeight = 4;
    p0.in.effects = {Eff(0x015F90, 1, {cropped, Obj(8, 1, 12, 22)}), Eff(90000, 2)};
    // Window ids 0 and 1 fill both slots here, while the in-effects above have id 1 alone, which
    // tells storing by id from storing in order of arrival.
    p0.out.windows = {Win(0, 1, 2, 3, 4), Win(1, 5, 6, 7, 8)};
    p0.out.effects = {Eff(45000, 3, {Obj(9, 0)})};
    p0.groups = {Grp(1, {MenuButton(1, 2), MenuButton(2, 0)}), Grp(3, {MenuButton(3, 1)})};
    igseg::Page p1;
    p1.id = 1;
    p1.groups = {Grp(0xFFFF)};
    c.pages = {p0, p1};
    return c;
}

// The destructor releases the pages even when an ASSERT leaves the test early. The segment starts
// zeroed, so it can also run after a failed read. Pass it by reference: a copy would hold the same
// pages pointer and free it a second time.
struct Loaded {
    u32 status = 0;
    tag_InteractiveCompositionSegment ics{};
    ~Loaded() { IGFreeICSPages(&ics); }
};

void Load(const Bytes& body, Loaded& out) {
    // Fixes the pointer for an empty body, where data() of an empty vector may or may not be null.
    // The truncation test reaches this with its cut at 0.
    const u8* data = body.empty() ? nullptr : body.data();
    // The identity goes first, because the page step works on the segment it has filled. If it
    // fails, the pages are not attempted and its status is the one reported.
    out.status = IGReadICSIdentity(data, static_cast<u32>(body.size()), &out.ics);
    if (out.status == IG_STATUS_OK)
        out.status = IGReadICSPages(data, static_cast<u32>(body.size()), &out.ics);
}

TEST(IgModel, CompositionReadsIntoTheModel) {
    const Bytes body = igseg::CompositionBody(Menu());
    Loaded l;
    Load(body, l);
    ASSERT_EQ(l.status, IG_STATUS_OK);
    const tag_InteractiveCompositionSegment& c = l.ics;
    EXPECT_EQ(c.videoWidth, 1920);
    EXPECT_EQ(c.videoHeight, 1080);
    EXPECT_EQ(c.frameRateCode, 6);
    EXPECT_EQ(c.compositionNumber, 0x1234);
    EXPECT_EQ(c.compositionState, kIgEpochStart);
    EXPECT_EQ(c.dataLength, 0xABCDEFu);
    EXPECT_EQ(c.model, kIgPopupModel);
    EXPECT_EQ(c.compositionTimeout, 0x80000001u);  // the 33-bit stamp halved
    // Halved like the stamp above: 0x80000004 / 2 = 0x40000002.
    EXPECT_EQ(c.selectionTimeout, 0x40000002u);
    EXPECT_EQ(c.userTimeoutDuration, 0x123456u);
    ASSERT_EQ(c.pageCount, 2);

    const IGPage& p = c.pages[0];
    EXPECT_EQ(p.version, 3);
    EXPECT_EQ(p.uoMask, 0x0102030405060708u);
    EXPECT_EQ(reinterpret_cast<const u8*>(&p.uoMask)[0], 0x08);  // least significant byte first
    EXPECT_EQ(p.animationFrameRateCode, 2);
    EXPECT_EQ(p.defaultSelectedButtonId, 1);
    // Menu() does not set this one, so the value comes from the segment builder's default.
    EXPECT_EQ(p.defaultActivatedButtonId, 0xFFFF);
    EXPECT_EQ(p.paletteId, 5);

    // One window is counted, yet it is looked up at index 1 below: the count is not an upper bound
    // for the slots in use.
    ASSERT_EQ(p.inEffects.windowCount, 1);
    EXPECT_EQ(p.inEffects.windows[1].x, 10);  // in the slot of its id
    EXPECT_EQ(p.inEffects.windows[1].height, 40);
    ASSERT_EQ(p.inEffects.effectCount, 2);
    const IGEffect& e = p.inEffects.effects[0];
    EXPECT_EQ(e.duration, 0x015F90u);
    EXPECT_EQ(e.paletteId, 1);
    ASSERT_EQ(e.objectCount, 2);
    EXPECT_EQ(e.objects[0].objectId, 7);
    EXPECT_EQ(e.objects[0].cropped, 1);
    EXPECT_EQ(e.objects[0].forced, 1);
    EXPECT_EQ(e.objects[0].cropHeight, 4);
    EXPECT_EQ(e.objects[1].objectId, 8);
    EXPECT_EQ(e.objects[1].cropped, 0);
    EXPECT_EQ(e.objects[1].y, 22);
    // The index is the effect's place in its own sequence, and inEffect tells the two sequences of
    // a page apart.
    EXPECT_EQ(p.inEffects.effects[1].index, 1);
    EXPECT_EQ(p.inEffects.effects[1].inEffect, 1);
    ASSERT_EQ(p.outEffects.windowCount, 2);
    EXPECT_EQ(p.outEffects.windows[1].width, 7);
    EXPECT_EQ(p.outEffects.effects[0].inEffect, 0);
    EXPECT_EQ(p.outEffects.effects[0].pageId, 0);
    EXPECT_EQ(p.outEffects.effects[0].objects[0].objectId, 9);

    ASSERT_EQ(p.groupCount, 2);
    ASSERT_EQ(p.groups[0].buttonCount, 2);
    const _tag_Button& b = p.groups[0].buttons[0];
    EXPECT_EQ(b.buttonId, 1);
    EXPECT_EQ(b.numericSelectValue, 2);
    EXPECT_EQ(b.autoAction, 1);
    EXPECT_EQ(b.y, 201);
    EXPECT_EQ(b.upperButtonId, 0);
    EXPECT_EQ(b.lowerButtonId, 2);
    EXPECT_EQ(b.rightButtonId, 8);
    EXPECT_EQ(b.normalRepeat, 1);
    EXPECT_EQ(b.selectedSoundId, 3);
    EXPECT_EQ(b.selectedEndObjectId, 5);
    EXPECT_EQ(b.activatedSoundId, 6);
    EXPECT_EQ(b.activatedEndObjectId, 10);
    ASSERT_EQ(b.commandCount, 2);
    // Second command of button 1: the seed is 1 * 16 + 1 = 17, so the twelve bytes run from 17 to
    // 28. This fails if the reader steps by a wrong command size.
    EXPECT_EQ(Bytes(b.commands[1], b.commands[1] + 12), Command(17));
    // Current object and state are not taken from the segment; they must have their starting
    // values once loading is done.
    EXPECT_EQ(b.currentObjectId, kIgNoObject);
    EXPECT_EQ(b.state, 0u);
    EXPECT_EQ(p.groups[0].buttons[1].commandCount, 0);  // a button of no commands
    EXPECT_EQ(p.groups[0].buttons[1].indexInGroup, 1);
    const _tag_Button& third = p.groups[1].buttons[0];
    // Button 3 is the first of the second group, so its index starts again at 0 while the group
    // index moves to 1.
    EXPECT_EQ(third.groupIndex, 1);
    EXPECT_EQ(third.indexInGroup, 0);
    EXPECT_EQ(Bytes(third.commands[0], third.commands[0] + 12), Command(48));

    const IGPage& empty = c.pages[1];
    EXPECT_EQ(empty.pageId, 1);
    ASSERT_EQ(empty.groupCount, 1);
    EXPECT_EQ(empty.groups[0].buttonCount, 0);
    // A group of no buttons has a null array, so code walking the buttons must go by the count.
    EXPECT_EQ(empty.groups[0].buttons, nullptr);
    EXPECT_EQ(c.pages[1].groups[0].defaultValidButtonId, 0xFFFF);
}

TEST(IgModel, PreloadedModelCarriesNoTimeouts) {
    igseg::Composition c = Menu();
    c.model = 0x80;
    c.compositionTimeout = c.selectionTimeout = 0x1'2345'6789;  // not written
    Loaded l;
    Load(igseg::CompositionBody(c), l);
    ASSERT_EQ(l.status, IG_STATUS_OK);
    // Both read as 0. The user timeout and page count checked next would come out wrong if the
    // reader still consumed bytes for the two absent stamps.
    EXPECT_EQ(l.ics.compositionTimeout, 0u);
    EXPECT_EQ(l.ics.selectionTimeout, 0u);
    EXPECT_EQ(l.ics.userTimeoutDuration, 0x123456u);
    EXPECT_EQ(l.ics.pageCount, 2);
}

// Every composition cut short fails, and leaves nothing allocated.
TEST(IgModel, EveryTruncatedCompositionFailsCleanly) {
    const Bytes whole = igseg::CompositionBody(Menu());
    // Runs from an empty body to one byte short of the whole; the whole length is left out because
    // it loads.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        // Declared outside the inner block, so that Loaded has been destroyed by the time the
        // leaks are counted.
        OsLeakCheck leaks;
        {
            Loaded l;
            // Copies the shortened bytes into a vector of their own, so a read past the cut leaves
            // the vector's contents instead of finding the rest of the composition.
            Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), l);
            EXPECT_EQ(l.status, IG_STATUS_FAILURE) << "cut at " << cut;
            EXPECT_EQ(l.ics.pages, nullptr) << "cut at " << cut;
            EXPECT_EQ(l.ics.pageCount, 0) << "cut at " << cut;
        }
        leaks.expectNothingLeft();
    }
}

// One way to break a valid composition, with a piece of the log line that must explain the
// refusal. The spoilers are plain function pointers, so the lambdas in the table cannot capture.
struct Refusal {
    const char* name;
    void (*spoil)(igseg::Composition&);
    const char* line;
};

const Refusal kRefusals[] = {
    {"three windows",
     [](igseg::Composition& c) {
         // Menu() already has one window on this side, so two more make the three that are
         // refused.
         c.pages[0].in.windows.push_back(Win(0, 0, 0, 0, 0));
         c.pages[0].in.windows.push_back(Win(1, 0, 0, 0, 0));
     },
     "IGLoadICSPageEffects(): Num Windows was too large: 3"},
    {"window id 2", [](igseg::Composition& c) { c.pages[0].out.windows[1].id = 2; },
     "IGLoadICSPageEffects(): window id 2 is out of range"},
    {"129 effects", [](igseg::Composition& c) { c.pages[0].out.effects.resize(129); },
     "IGLoadICSPageEffects(): Num Effects was too large: 129"},
    {"three composition objects", [](igseg::Composition& c) { c.pages[0].in.effects[0].objects.resize(3); },
     "IGLoadICSPageEffects(): Num Comp Objs was too large: 3"},
    {"composition object in window 2",
     [](igseg::Composition& c) { c.pages[0].in.effects[0].objects[1].window = 2; },
     "composition object window id 2 is out of range"},
    {"256 commands",
     [](igseg::Composition& c) { c.pages[0].groups[1].buttons[0].commands.resize(256, Command(0)); },
     "IGLoadICSPageBogs(): button 3 has too many navigation commands: 256"},
    {"more commands than bytes",
     [](igseg::Composition& c) {
         // The last group has no buttons, so one is put in first. Its count of 200 is below the
         // limit of 255 commands, which leaves the missing bytes, 200 * 12 = 2400 wanted against
         // 12 present, as the reason for refusal.
         c.pages[1].groups[0].buttons = {MenuButton(4, 1)};
         c.pages[1].groups[0].buttons[0].commandCount = 200;
     },
     "IGLoadICSPageBogs(): button 0 runs past the segment or its tables"},
    {"more buttons than bytes", [](igseg::Composition& c) { c.pages[1].groups[0].buttonCount = 200; },
     "IGLoadICSPageBogs(): 200 buttons do not fit the segment"},
    {"more effects than bytes", [](igseg::Composition& c) { c.pages[1].in.effectCount = 100; },
     "IGLoadICSPageEffects(): effect sequence runs past the segment"},
    {"more pages than bytes", [](igseg::Composition& c) { c.pageCount = 200; },
     "IGLoadICS(): composition of"},
};

TEST(IgModel, CompositionsBeyondTheTablesAreRefused) {
    // A fresh Menu() is taken for each entry, so one spoiled field does not carry over to the
    // next.
    for (const Refusal& r : kRefusals) {
        igseg::Composition c = Menu();
        r.spoil(c);
        OsLeakCheck leaks;
        {
            // Captured per case, so that a line logged for an earlier refusal cannot satisfy the
            // check below.
            LogCapture log;
            Loaded l;
            Load(igseg::CompositionBody(c), l);
            EXPECT_EQ(l.status, IG_STATUS_FAILURE) << r.name;
            EXPECT_EQ(l.ics.pages, nullptr) << r.name;
            EXPECT_TRUE(log.contains(r.line)) << r.name << ": " << log.text();
        }
        leaks.expectNothingLeft();
    }
}

TEST(IgModel, TablesFilledToTheirLimitsLoad) {
    igseg::Composition c = Menu();
    // 128 effects and 255 commands are the largest counts accepted; the refusal table holds 129
    // and 256, the first ones past them.
    c.pages[0].out.effects.resize(128);
    c.pages[0].groups[1].buttons[0].commands.resize(255, Command(1));
    Loaded l;
    Load(igseg::CompositionBody(c), l);
    ASSERT_EQ(l.status, IG_STATUS_OK);
    EXPECT_EQ(l.ics.pages[0].outEffects.effectCount, 128);
    EXPECT_EQ(l.ics.pages[0].outEffects.effects[127].index, 127);
    EXPECT_EQ(l.ics.pages[0].groups[1].buttons[0].commandCount, 255);
    EXPECT_EQ(l.ics.pages[1].pageId, 1);  // what follows is read from the right place
}

TEST(IgModel, EffectSequenceReportsTheBytesItRead) {
    igseg::Effects s;
    s.windows = {Win(0, 0, 0, 4, 0)};
    // One object with the crop flag and one without, so the reader has to step over two different
    // object sizes.
    s.effects = {Eff(1, 0, {Obj(1, 0, 0, 0, 0x80), Obj(2, 0)})};
    Bytes bytes;
    igseg::PutEffects(bytes, s);
    bytes.push_back(0xEE);  // what follows the sequence
    // Made after the marker byte is appended, since growing the vector later could move the bytes
    // away from under the reader.
    ByteReader in{bytes};
    IGEffectSequence seq{};
    u32 consumed = 0;
    ASSERT_EQ(IGLoadICSPageEffects(nullptr, in, &seq, 9, false, &consumed), IG_STATUS_OK);
    // Window count 1, window 9, effect count 1, effect header 5, two objects of 8 each, and 8 more
    // for the crop fields of the first: 40 bytes.
    EXPECT_EQ(consumed, 1u + 9 + 1 + 5 + 16 + 8);
    // The reader itself must also have stopped right behind the sequence, not just have reported
    // the right number.
    EXPECT_EQ(in.be8(), 0xEE);
    EXPECT_EQ(seq.effects[0].pageId, 9);
}

// ---- objects ----

struct ObjectCase {
    const char* name;
    Bytes body;
    u32 status;
    const char* line;
};

TEST(IgModel, ObjectSegments) {
    // Two pixels, of colours 1 and 2, and then 00 00 to end the line: a complete 2 x 1 object.
    const Bytes code = {0x01, 0x02, 0x00, 0x00};
    // The header still announces the full length after the last byte is dropped, so the code runs
    // past the body. The case cut to 10 bytes ends inside the 11-byte header instead.
    Bytes shortCode = igseg::ObjectBody(5, 0, 2, 1, code);
    shortCode.pop_back();
    const ObjectCase cases[] = {
        {"last id", igseg::ObjectBody(4095, 0, 2, 1, code), IG_STATUS_OK, ""},
        {"id 4096", igseg::ObjectBody(4096, 0, 2, 1, code), IG_STATUS_FAILURE,
         "IGLoadObject(): Invalid Object id 4096"},
        {"data length 3", igseg::ObjectBody(5, 0, 2, 1, code, 3), IG_STATUS_FAILURE,
         "has a data length of 3"},
        {"data length 4, no code", igseg::ObjectBody(5, 0, 2, 1, {}, 4), IG_STATUS_OK, ""},
        {"code past the body", shortCode, IG_STATUS_FAILURE,
         "IGLoadObject(): object 5 runs past its segment"},
        {"no size", Bytes(shortCode.begin(), shortCode.begin() + 10), IG_STATUS_FAILURE, "is too short"},
    };
    for (const ObjectCase& c : cases) {
        LogCapture log;
        IGObjectSegment s{};
        EXPECT_EQ(IGReadObjectSegment(c.body.data(), static_cast<u32>(c.body.size()), &s), c.status)
            << c.name;
        EXPECT_TRUE(log.contains(c.line)) << c.name << ": " << log.text();
    }
    const Bytes body = igseg::ObjectBody(4095, 7, 2, 1, code);
    IGObjectSegment s{};
    ASSERT_EQ(IGReadObjectSegment(body.data(), static_cast<u32>(body.size()), &s), IG_STATUS_OK);
    EXPECT_EQ(s.objectId, 4095);
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.firstInSequence, 1);
    EXPECT_EQ(s.lastInSequence, 1);
    // The length counts width and height as well as the code: 4 + 4 = 8. That is why a length of 3
    // is refused above and 4 with no code is accepted.
    EXPECT_EQ(s.dataLength, 8u);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 1);
    EXPECT_EQ(Bytes(s.code.begin(), s.code.end()), code);
    // Id 2, version 1, sequence flags 1, length 3 and size 4 bytes make 11. As the span points
    // into the body, the body must outlive the segment record.
    EXPECT_EQ(s.code.data(), body.data() + 11);  // read in place
    u8 decoded[2] = {};
    EXPECT_EQ(IGRLEDecode(s.code.data(), static_cast<u32>(s.code.size()), decoded, 2, 2, 2, 1), IG_STATUS_OK);
    EXPECT_EQ(decoded[0], 1);
    EXPECT_EQ(decoded[1], 2);
}

TEST(IgModel, ObjectUpdates) {
    // Holds version 255, so the next version is 0 by wrap-around. Version 1 is a step too far and
    // is ignored, and the two cases of another size carry version 0, as it is the next version
    // that gets refused for its size.
    tag_Object_Definition_Segment stored{};
    stored.version = 255;
    stored.width = 10;
    stored.height = 20;
    stored.present = 1;
    struct Case {
        u8 version;
        u16 width, height;
        IGObjectUpdate expected;
    };
    const Case cases[] = {
        {0, 10, 20, IGObjectUpdate::Decode},  // 0 follows 255
        {255, 10, 20, IGObjectUpdate::Ignore}, {1, 10, 20, IGObjectUpdate::Ignore},
        {0, 11, 20, IGObjectUpdate::Refuse},   {0, 10, 19, IGObjectUpdate::Refuse},
    };
    for (const Case& c : cases) {
        IGObjectSegment s{};
        s.objectId = 3;
        s.version = c.version;
        s.width = c.width;
        s.height = c.height;
        EXPECT_EQ(IGCheckObjectUpdate(stored, s), c.expected)
            << int{c.version} << " " << c.width << "x" << c.height;
    }
}

TEST(IgModel, ObjectPixelBudget) {
    IGObjectSegment s{};
    s.width = 4096;  // 4 MiB
    s.height = 1024;
    // 12 MiB in use plus 4 MiB is exactly 16 MiB, which still fits; one byte more in use is
    // refused below.
    EXPECT_EQ(IGCheckObjectBudget(s, 1, 12u << 20), IG_STATUS_OK);
    LogCapture log;
    EXPECT_EQ(IGCheckObjectBudget(s, 2, (12u << 20) + 1), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("Discarding image 2, buffer used is 12582913")) << log.text();
    IGObjectSegment huge{};
    // 65535 * 65535 is 4294836225, beyond a signed 32-bit int, so the two u16 sizes must not be
    // multiplied as plain int.
    huge.width = 0xFFFF;
    huge.height = 0xFFFF;
    EXPECT_EQ(IGCheckObjectBudget(huge, 3, 0), IG_STATUS_FAILURE);
}

// ---- palettes ----

TEST(IgModel, PaletteSegments) {
    Bytes full = {4, 9};
    // Five bytes an entry: the index, three colour components and alpha. With 256 of them the
    // index byte reaches 255, which is what the check on entries[5 * 255] reads.
    for (u32 i = 0; i < 256; ++i) full.insert(full.end(), {static_cast<u8>(i), 16, 128, 128, 255});
    IGPaletteSegment p{};
    ASSERT_EQ(IGReadPaletteSegment(full.data(), static_cast<u32>(full.size()), &p), IG_STATUS_OK);
    EXPECT_EQ(p.paletteId, 4);
    EXPECT_EQ(p.version, 9);
    EXPECT_EQ(p.entryCount, 256u);
    EXPECT_EQ(p.entries.size(), 256u * 5);
    EXPECT_EQ(p.entries[5 * 255], 255);

    // After id 6 and version 2 come seven bytes, one whole entry and two left over.
    const Bytes ragged = {6, 2, 1, 2, 3, 4, 5, 6, 7};
    LogCapture log;
    IGPaletteSegment r{};
    EXPECT_EQ(IGReadPaletteSegment(ragged.data(), static_cast<u32>(ragged.size()), &r), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGLoadPalette(): Invalid Palette Entries"));
    EXPECT_EQ(r.paletteId, 6);  // the version is still stored
    EXPECT_EQ(r.version, 2);
    EXPECT_EQ(r.entryCount, 0u);

    // Id and version alone are a valid segment with no entries, unlike the ragged one above.
    const Bytes none = {6, 3};
    ASSERT_EQ(IGReadPaletteSegment(none.data(), 2, &r), IG_STATUS_OK);
    EXPECT_EQ(r.entryCount, 0u);
    IGPaletteSegment untouched{};
    untouched.paletteId = 77;
    // One byte is too short for id and version, so nothing is written and the 77 stays. The ragged
    // segment differs: its header was complete and was stored.
    EXPECT_EQ(IGReadPaletteSegment(none.data(), 1, &untouched), IG_STATUS_FAILURE);
    EXPECT_EQ(untouched.paletteId, 77);
}

}  // namespace

namespace {

// A decoder record of the palettes alone, with the base view's parse context
// and the composition it may be building.
struct PaletteDecoder {
    // Value-initialised by make_unique. The record is given a plain pointer to the parser, so both
    // are kept here and live equally long.
    std::unique_ptr<tag_IGInfo> info = std::make_unique<tag_IGInfo>();
    std::unique_ptr<tag_IGPARSE> parser = std::make_unique<tag_IGPARSE>();
    tag_InteractiveCompositionSegment building{};
    PaletteDecoder() { info->parsers[0] = parser.get(); }
    u32 entry(u32 palette, u32 index) const {
        u32 colour = 0;
        // Entries are stored as bytes; copying them into a u32 gives the value the conversion
        // functions return, without an aliased or misaligned read.
        std::memcpy(&colour, info->palettes[palette].entries[index], sizeof colour);
        return colour;
    }
    void load(const Bytes& body) { IGLoadPalette(info.get(), body.data(), static_cast<u32>(body.size())); }
};

Bytes PaletteBody(u8 id, u8 version, const std::vector<std::array<u8, 5>>& entries) {
    Bytes b = {id, version};
    for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
    return b;
}

TEST(IgModel, PaletteLoaderConvertsInTheDecodersColourSpace) {
    PaletteDecoder d;
    // Both samples are loaded with the colour space at its initial value, for which the 601
    // conversion is expected.
    d.load(PaletteBody(200, 4, {{3, 235, 128, 128, 255}, {255, 81, 90, 240, 128}}));
    EXPECT_EQ(d.info->palettes[200].version, 4);
    EXPECT_EQ(d.entry(200, 3), IGMakeARGBfromYCrCb601(235, 128, 128, 255));
    EXPECT_EQ(d.entry(200, 255), IGMakeARGBfromYCrCb601(81, 90, 240, 128));
    d.info->colorSpace = 1;
    d.load(PaletteBody(200, 5, {{3, 81, 90, 240, 128}}));
    // Makes sure the two conversions differ for this sample; if they agreed, the next check could
    // not tell which one was used.
    EXPECT_NE(IGMakeARGBfromYCrCb709(81, 90, 240, 128), IGMakeARGBfromYCrCb601(81, 90, 240, 128));
    EXPECT_EQ(d.entry(200, 3), IGMakeARGBfromYCrCb709(81, 90, 240, 128));
    // Changing the colour space does not convert what is already stored. Entry 255 keeps its 601
    // value while entry 3 of the same palette holds a 709 one.
    EXPECT_EQ(d.entry(200, 255), IGMakeARGBfromYCrCb601(81, 90, 240, 128));  // not named: kept
}

TEST(IgModel, PaletteLoaderResetsForACompositionThatIsNotANormalCase) {
    struct Case {
        bool building;
        u8 state;
        bool kept;
    };
    // With nothing under construction the state is not consulted, and the palette is kept as for a
    // normal case.
    const Case cases[] = {{false, 0, true},
                          {true, kIgNormalCase, true},
                          {true, kIgAcquisitionPoint, false},
                          {true, kIgEpochStart, false},
                          {true, kIgEpochContinue, false}};
    for (const Case& c : cases) {
        PaletteDecoder d;
        // Loaded while nothing is under construction, so entry 7 is set before the case's
        // composition comes into play. Alpha 255 keeps its colour word from being 0.
        d.load(PaletteBody(1, 0, {{7, 16, 128, 128, 255}}));
        d.building.compositionState = c.state;
        d.parser->building = c.building ? &d.building : nullptr;
        // Names entry 8 alone, so what becomes of entry 7 depends on the reset and not on being
        // overwritten.
        d.load(PaletteBody(1, 1, {{8, 16, 128, 128, 255}}));
        EXPECT_EQ(d.entry(1, 7) != 0, c.kept) << c.building << " " << int{c.state};
        // The new entry is there in the reset cases too, so the reset has to come before the
        // entries are written.
        EXPECT_NE(d.entry(1, 8), 0u);
    }
}

TEST(IgModel, PaletteLoaderKeepsTheVersionOfRaggedEntries) {
    PaletteDecoder d;
    d.load(PaletteBody(2, 0, {{7, 16, 128, 128, 255}}));
    const u32 before = d.entry(2, 7);
    LogCapture log;
    // Palette 2, version 9 and three bytes, less than one entry. The version is taken over but
    // entry 7 keeps its colour, so a new version number does not prove that the colours changed.
    d.load({2, 9, 7, 1, 2});
    EXPECT_TRUE(log.contains("IGLoadPalette(): Invalid Palette Entries"));
    EXPECT_EQ(d.info->palettes[2].version, 9);
    EXPECT_EQ(d.entry(2, 7), before);
    Bytes all = {2, 10};
    // A full palette after the ragged one: 256 entries are accepted, and the loop below checks
    // each index up to 255.
    for (u32 i = 0; i < 256; ++i) all.insert(all.end(), {static_cast<u8>(i), 16, 128, 128, 255});
    d.load(all);
    for (u32 i = 0; i < 256; ++i) EXPECT_EQ(d.entry(2, i), IGMakeARGBfromYCrCb601(16, 128, 128, 255)) << i;
}

}  // namespace
