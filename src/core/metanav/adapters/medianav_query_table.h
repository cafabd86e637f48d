// The shape in which adapters answer the host's queries: one row per query
// id, each with the function that answers it; an id without a row is not
// answered (logged, `out` 0, code 4).
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/metanav/adapters/medianav.h"
#include "util/log.h"

namespace medianav {

// Fills `out` and returns the NavGet code.
using Answer = u32 (*)(void* argument, uintptr_t parameter, u32& out);

struct QueryRow {
    _tagNAVGET id;
    Answer answer;
};

// A query whose result is the value itself.
template <auto Query>
u32 Value(void*, uintptr_t, u32& out) {
    out = static_cast<u32>(Query());
    return NAVGET_OK;
}

// A query whose answer is always the same.
template <u32 Constant>
u32 Fixed(void*, uintptr_t, u32& out) {
    out = Constant;
    return NAVGET_OK;
}

// The row's answer; `logPath` names the adapter in the not-implemented line
// (null: an id without a row is not logged).
template <class Rows>
u32 AnswerQuery(const Rows& rows, const char* logPath, _tagNAVGET id, u32* out, void* argument,
                uintptr_t parameter) {
    const auto row = std::ranges::find(rows, id, &QueryRow::id);
    u32 value = 0;
    u32 code = NAVGET_NOT_ANSWERED;
    if (row == std::ranges::end(rows)) {
        if (logPath) AppLog("%s::%s NavGet Command Not Implemented!\n", logPath, "NavGet");
    } else {
        code = row->answer(argument, parameter, value);
    }
    if (out) *out = value;
    return code;
}

}  // namespace medianav
