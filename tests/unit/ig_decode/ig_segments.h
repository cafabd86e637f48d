// IG segment bodies built by hand for the loaders' tests: a composition
// described as plain records and written in the segment's byte layout.
#pragma once

#include <vector>

#include "util/types.h"

namespace igseg {

using Bytes = std::vector<u8>;

// Writes the low `bytes` bytes of `value`, most significant first: Put(b, 0x1234, 2) pushes 0x12
// at shift 8, then 0x34 at shift 0. Higher bits are dropped without notice, so 0x1000000 in a
// 3-byte field comes out as 00 00 00.
inline void Put(Bytes& b, u64 value, int bytes) {
    while (bytes--) b.push_back(static_cast<u8>(value >> (8 * bytes)));
}

struct CompObject {
    u16 id = 0;
    u8 window = 0;
    u8 flags = 0;  // 0x80 cropped, 0x40 forced
    u16 x = 0, y = 0;
    // Written only when flags has 0x80; without it these values never reach the bytes.
    u16 cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
};
struct Window {
    u8 id = 0;
    u16 x = 0, y = 0, width = 0, height = 0;
};
struct Effect {
    u32 duration = 0;
    u8 palette = 0;
    std::vector<CompObject> objects;
};
struct Effects {
    std::vector<Window> windows;
    std::vector<Effect> effects;
    // The windows held are still all written, so a count of 3 over one window makes a reader take
    // the bytes after it for windows.
    int windowCount = -1;  // >= 0: this count instead of the real one
    int effectCount = -1;
};
struct Button {
    u16 id = 0, numeric = 0;
    // Any nonzero value is written as 0x80, as are the repeat fields.
    u8 autoAction = 0;
    u16 x = 0, y = 0, up = 0, down = 0, left = 0, right = 0;
    u16 normalStart = 0, normalEnd = 0;
    u8 normalRepeat = 0, selectedSound = 0xFF;
    u16 selectedStart = 0, selectedEnd = 0;
    u8 selectedRepeat = 0, activatedSound = 0xFF;
    u16 activatedStart = 0, activatedEnd = 0;
    // Appended as they are, with no check of the length: a shorter command shifts all that follows
    // it.
    std::vector<Bytes> commands;  // 12 bytes each
    int commandCount = -1;
};
struct Group {
    u16 defaultValid = 0xFFFF;
    std::vector<Button> buttons;
    int buttonCount = -1;
};
struct Page {
    u8 id = 0, version = 0;
    u64 uoMask = 0;
    Effects in, out;
    u8 frameRate = 0;
    u16 defaultSelected = 0xFFFF, defaultActivated = 0xFFFF;
    u8 palette = 0;
    std::vector<Group> groups;
};
struct Composition {
    u16 width = 1920, height = 1080;
    // Written shifted into the high four bits: 0x6 becomes the byte 0x60.
    u8 frameRate = 0x6;
    u16 number = 0;
    // Only the low two bits survive the shift by 6: 2 becomes 0x80.
    u8 state = 2;
    // Written as given and not worked out from the pages, so it stays 0 unless a test sets it.
    u32 dataLength = 0;
    u8 model = 0;                                      // 0x80 preloaded, 0x40 pop-up
    u64 compositionTimeout = 0, selectionTimeout = 0;  // 33 bits
    u32 userTimeout = 0;
    std::vector<Page> pages;
    int pageCount = -1;
};

// A `given` of 0 overrides too: Count(0, 2) is 0, Count(-1, 2) is 2. The result is one byte, so
// 256 records would count as 0.
inline u8 Count(int given, std::size_t real) {
    return static_cast<u8>(given >= 0 ? given : static_cast<int>(real));
}

inline void PutEffects(Bytes& b, const Effects& s) {
    b.push_back(Count(s.windowCount, s.windows.size()));
    for (const Window& w : s.windows) {
        b.push_back(w.id);
        for (u16 v : {w.x, w.y, w.width, w.height}) Put(b, v, 2);
    }
    b.push_back(Count(s.effectCount, s.effects.size()));
    for (const Effect& e : s.effects) {
        Put(b, e.duration, 3);
        b.push_back(e.palette);
        b.push_back(static_cast<u8>(e.objects.size()));
        for (const CompObject& o : e.objects) {
            Put(b, o.id, 2);
            b.push_back(o.window);
            b.push_back(o.flags);
            Put(b, o.x, 2);
            Put(b, o.y, 2);
            // An object takes 8 bytes uncropped and 16 cropped, so a reader has to go by this flag
            // to find the next one.
            if (o.flags & 0x80)
                for (u16 v : {o.cropX, o.cropY, o.cropWidth, o.cropHeight}) Put(b, v, 2);
        }
    }
}

// The fixed part takes 35 bytes, the commands follow. The order of the values in the lists below
// is the byte layout, so reordering them changes the segment.
inline void PutButton(Bytes& b, const Button& n) {
    for (u16 v : {n.id, n.numeric}) Put(b, v, 2);
    b.push_back(n.autoAction ? 0x80 : 0);
    for (u16 v : {n.x, n.y, n.up, n.down, n.left, n.right, n.normalStart, n.normalEnd}) Put(b, v, 2);
    b.push_back(n.normalRepeat ? 0x80 : 0);
    b.push_back(n.selectedSound);
    for (u16 v : {n.selectedStart, n.selectedEnd}) Put(b, v, 2);
    b.push_back(n.selectedRepeat ? 0x80 : 0);
    b.push_back(n.activatedSound);
    for (u16 v : {n.activatedStart, n.activatedEnd}) Put(b, v, 2);
    // This count takes two bytes, where the counts of windows, effects, buttons and pages take
    // one.
    Put(b, n.commandCount >= 0 ? static_cast<u32>(n.commandCount) : n.commands.size(), 2);
    for (const Bytes& c : n.commands) b.insert(b.end(), c.begin(), c.end());
}

// The body of an interactive composition segment (what follows its header).
inline Bytes CompositionBody(const Composition& c) {
    Bytes b;
    for (u16 v : {c.width, c.height}) Put(b, v, 2);
    b.push_back(static_cast<u8>(c.frameRate << 4));
    Put(b, c.number, 2);
    b.push_back(static_cast<u8>(c.state << 6));
    b.push_back(0xC0);
    Put(b, c.dataLength, 3);
    b.push_back(c.model);
    // A preloaded composition has no time-outs at all: the 10 bytes are left out, not zeroed, and
    // the user time-out follows the model byte directly.
    if (!(c.model & 0x80)) {
        Put(b, c.compositionTimeout, 5);
        Put(b, c.selectionTimeout, 5);
    }
    Put(b, c.userTimeout, 3);
    b.push_back(Count(c.pageCount, c.pages.size()));
    for (const Page& p : c.pages) {
        b.push_back(p.id);
        b.push_back(p.version);
        Put(b, p.uoMask, 8);
        PutEffects(b, p.in);
        PutEffects(b, p.out);
        b.push_back(p.frameRate);
        Put(b, p.defaultSelected, 2);
        Put(b, p.defaultActivated, 2);
        b.push_back(p.palette);
        // The number of groups is the real one; unlike the counts of pages and buttons it cannot
        // be overridden.
        b.push_back(static_cast<u8>(p.groups.size()));
        for (const Group& g : p.groups) {
            Put(b, g.defaultValid, 2);
            b.push_back(Count(g.buttonCount, g.buttons.size()));
            for (const Button& n : g.buttons) PutButton(b, n);
        }
    }
    return b;
}

// The body of an object segment: id, version, a whole object, its code.
inline Bytes ObjectBody(u16 id, u8 version, u16 width, u16 height, const Bytes& code, int dataLength = -1) {
    Bytes b;
    Put(b, id, 2);
    b.push_back(version);
    b.push_back(0xC0);
    // The 4 stands for the width and height, which are counted with the code: 10 bytes of code
    // give a length of 14. A `dataLength` of 0 or more replaces the sum, while the code is still
    // written whole.
    Put(b, dataLength >= 0 ? static_cast<u32>(dataLength) : code.size() + 4, 3);
    Put(b, width, 2);
    Put(b, height, 2);
    b.insert(b.end(), code.begin(), code.end());
    return b;
}

}  // namespace igseg
