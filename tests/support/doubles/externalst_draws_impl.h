// The definitions of externalst_draws.h; included by exactly one source file
// of each test binary, since it defines the interposed renderer calls.
#pragma once

#include <atomic>

#include "doubles/externalst_draws.h"
#include "doubles/next_symbol.h"

namespace externalst_test {

namespace {
// Diverts the renderer's draw and table-building calls to the living DrawCalls object. The
// constructor publishes the object in this pointer and the destructor clears it; both interposers
// load it on every call and go on to the next definition when it is null.
std::atomic<DrawCalls*> g_drawCalls{nullptr};
}  // namespace

// There is one pointer, so only one object may live at a time: a second would take over the
// recording, and the end of either stops it.
DrawCalls::DrawCalls() { g_drawCalls.store(this); }
DrawCalls::~DrawCalls() { g_drawCalls.store(nullptr); }

std::vector<std::string> DrawCalls::texts() const {
    std::vector<std::string> out;
    for (const DrawCall& c : calls_) out.push_back(c.text);
    return out;
}

i32 DrawCalls::record(const tagEXTERNALST_INFO* h, const u8* text) {
    const bool utf16 = h->ui32Encoding == EXTST_ENC_UTF16LE || h->ui32Encoding == EXTST_ENC_UTF16BE;
    DrawCall c{};
    // UTF-16 text holds zero bytes, so its length must come from the handle: "A" in little endian
    // is 41 00 and would be cut after one byte if read as a C string. Null text is recorded as
    // empty.
    if (text)
        c.text = utf16 ? std::string(reinterpret_cast<const char*>(text), h->ui32TextLen)
                       : std::string(reinterpret_cast<const char*>(text));
    c.x = h->i32PosX;
    c.y = h->i32PosY;
    c.italic = h->bItalic;
    c.bold = h->bBold;
    c.underline = h->bUnderline;
    c.alignment = h->ui32Alignment;
    c.multiLine = h->bMultiLine;
    c.colour[0] = h->aui8Color[0];
    c.colour[1] = h->aui8Color[1];
    c.colour[2] = h->aui8Color[2];
    // Kept even when the scripted answer reports a failure.
    calls_.push_back(c);
    return result_;
}

}  // namespace externalst_test

extern "C" i32 ExternalSTRenderDraw(tagEXTERNALST_INFO* handle, const u8* text) {
    if (externalst_test::DrawCalls* calls = externalst_test::g_drawCalls.load())
        return calls->record(handle, text);
    using Fn = i32 (*)(tagEXTERNALST_INFO*, const u8*);
    static const Fn next = NextSymbol<Fn>("ExternalSTRenderDraw");
    return next(handle, text);
}

extern "C" i32 ExternalCreateUniTables(void) {
    if (externalst_test::g_drawCalls.load()) return 0;
    using Fn = i32 (*)(void);
    static const Fn next = NextSymbol<Fn>("ExternalCreateUniTables");
    return next();
}
