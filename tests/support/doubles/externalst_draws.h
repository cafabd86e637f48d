// What the side-file readers hand the renderer: while a DrawCalls lives,
// ExternalSTRenderDraw records each line with the handle's position and style
// at that moment and draws nothing, and ExternalCreateUniTables answers 0
// without building the tables. Otherwise both pass on to the renderer, so the
// double can share a binary with the renderer's own tests. The interposers
// are in externalst_draws_impl.h, included by one source file of a binary.
#pragma once

#include <string>
#include <vector>

#include "externalst/Source/ExternalST_api.h"
#include "util/types.h"

namespace externalst_test {

struct DrawCall {
    std::string text;  // byte lines as given; UTF-16 lines as their ui32TextLen bytes
    i32 x;
    i32 y;
    u32 italic;
    u32 bold;
    u32 underline;
    u32 alignment;
    u32 multiLine;
    u8 colour[3];
};

class DrawCalls {
public:
    DrawCalls();
    ~DrawCalls();
    DrawCalls(const DrawCalls&) = delete;
    DrawCalls& operator=(const DrawCalls&) = delete;

    const std::vector<DrawCall>& calls() const { return calls_; }
    std::vector<std::string> texts() const;
    // What every later draw answers (0 unless set).
    void answer(i32 result) { result_ = result; }
    void clear() { calls_.clear(); }

    // Used by the interposer.
    i32 record(const tagEXTERNALST_INFO* handle, const u8* text);

private:
    std::vector<DrawCall> calls_;
    i32 result_ = 0;
};

}  // namespace externalst_test
