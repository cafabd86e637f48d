/*
 * Records calls to the four DST functions in one shared list, then answers them itself for
 * kFakeDst or forwards them to the real decoder. Tests set the answer beforehand and read copies
 * of the list afterwards. One mutex guards both list and answer, because calls can come from a
 * consumer's task while a test thread reads.
 */
#include "dst_calls.h"

#include "doubles/next_symbol.h"

namespace dstcalls {
namespace {

std::mutex gLock;
std::vector<Call> gCalls;
int gAnswer = 0;

void Note(Call c) {
    std::lock_guard lock(gLock);
    gCalls.push_back(std::move(c));
}

int Answered() {
    std::lock_guard lock(gLock);
    return gAnswer;
}

}  // namespace

std::vector<Call> All() {
    std::lock_guard lock(gLock);
    return gCalls;
}

std::vector<Call> Of(const std::string& fn) {
    std::vector<Call> out;
    // All returns a copy, so moving calls out of it leaves the recorded list intact.
    for (Call& c : All())
        if (c.fn == fn) out.push_back(std::move(c));
    return out;
}

void Clear() {
    std::lock_guard lock(gLock);
    gCalls.clear();
    gAnswer = 0;
}

void Answer(int result) {
    std::lock_guard lock(gLock);
    gAnswer = result;
}

}  // namespace dstcalls

using dstcalls::Call;
using dstcalls::kFakeDst;

namespace {

Call Make(const char* fn, void* handle) {
    Call c;
    c.fn = fn;
    c.handle = handle;
    return c;
}

}  // namespace

int DSTOpen(void* handle, DST_OPEN_SETTINGS* settings) {
    Call c = Make("open", handle);
    if (settings) c.settings = *settings;
    // Noted before it is answered, so a call that fails is recorded too.
    dstcalls::Note(c);
    if (handle == kFakeDst) return dstcalls::Answered();
    // Looked up once, on the first call with another handle.
    static const auto real = NextSymbol<int (*)(void*, DST_OPEN_SETTINGS*)>("DSTOpen");
    return real(handle, settings);
}

int DSTClose(void* handle) {
    dstcalls::Note(Make("close", handle));
    if (handle == kFakeDst) return dstcalls::Answered();
    static const auto real = NextSymbol<int (*)(void*)>("DSTClose");
    return real(handle);
}

int DSTShow(void* handle, int show) {
    Call c = Make("show", handle);
    c.show = show;
    dstcalls::Note(c);
    if (handle == kFakeDst) return dstcalls::Answered();
    static const auto real = NextSymbol<int (*)(void*, int)>("DSTShow");
    return real(handle, show);
}

int DSTAddBuffer(void* handle, DST_CDB_DATA* data) {
    Call c = Make("add", handle);
    // Copies the bytes, so the record does not depend on the caller's buffer; a null packet is
    // still recorded, with no bytes.
    if (data && data->pBuffer) c.bytes.assign(data->pBuffer, data->pBuffer + data->size);
    dstcalls::Note(c);
    if (handle == kFakeDst) return dstcalls::Answered();
    static const auto real = NextSymbol<int (*)(void*, DST_CDB_DATA*)>("DSTAddBuffer");
    return real(handle, data);
}
