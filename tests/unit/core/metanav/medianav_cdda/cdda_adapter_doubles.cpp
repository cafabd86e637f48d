// The recorder of the reader and engine calls (nav_engine_calls.h) and,
// through the same record and script, the audio CD navigator's entries that
// the adapter calls and the status-event sender: while recording each is kept
// with its arguments and answered from the script (navcalls::Answer) without
// reaching the navigator. The getters answer the scripted value. No tests here.
#include "core/cdda/cdda_app.h"
#include "doubles/nav_engine_calls_impl.h"
#include "usrapi/usrapi.h"

namespace {

template <class F, class... A>
i32 Scripted(const char* name, std::vector<u64> recorded, A... args) {
    static_assert(sizeof...(A) <= 3);
    i32 r = 0;
    if (navcalls::Take(name, std::move(recorded), r)) return r;
    return NextSymbol<F>(name)(args...);
}

u64 Word(const void* p) { return static_cast<u64>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" {

i32 CddaAppInitialize(void* drive, void* reader, void* engine) {
    return Scripted<i32 (*)(void*, void*, void*)>(
        "CddaAppInitialize", {Word(drive), Word(reader), Word(engine)}, drive, reader, engine);
}
i32 CddaAppInitialize_Stop(void* drive, void* reader, void* engine) {
    return Scripted<i32 (*)(void*, void*, void*)>(
        "CddaAppInitialize_Stop", {Word(drive), Word(reader), Word(engine)}, drive, reader, engine);
}
i32 CddaAppUnInitialize(void) { return Scripted<i32 (*)()>("CddaAppUnInitialize", {}); }
i32 CddaAppCommandHandler(ZEBU_COMMAND command, u32 parameter) {
    return Scripted<i32 (*)(ZEBU_COMMAND, u32)>("CddaAppCommandHandler", {command, parameter}, command,
                                                parameter);
}
u32 CddaAppGetState(void) { return static_cast<u32>(Scripted<u32 (*)()>("CddaAppGetState", {})); }
i32 CddaAppGetPlayRate(void) { return Scripted<i32 (*)()>("CddaAppGetPlayRate", {}); }
u32 CddaAppGetRepeatMode(void) { return static_cast<u32>(Scripted<u32 (*)()>("CddaAppGetRepeatMode", {})); }
u32 CddaAppIsRandomPlaybackOn(void) {
    return static_cast<u32>(Scripted<u32 (*)()>("CddaAppIsRandomPlaybackOn", {}));
}
u32 CddaAppGetCurrentTrack(void) {
    return static_cast<u32>(Scripted<u32 (*)()>("CddaAppGetCurrentTrack", {}));
}
u32 CddaAppGetPlayTime(u8 mode) {
    return static_cast<u32>(Scripted<u32 (*)(u8)>("CddaAppGetPlayTime", {mode}, mode));
}
u32 CddaAppGetNumberOfTracks(void) {
    return static_cast<u32>(Scripted<u32 (*)()>("CddaAppGetNumberOfTracks", {}));
}
u32 CddaAppGetChapterTotalTime(u32 track) {
    return static_cast<u32>(Scripted<u32 (*)(u32)>("CddaAppGetChapterTotalTime", {track}, track));
}
// Recorded: the request's two words and the buffer's address.
i32 CddaAppGetCDText(const u32* request, char* buffer) {
    std::vector<u64> words;
    if (request) words = {request[0], request[1]};
    words.push_back(Word(buffer));
    return Scripted<i32 (*)(const u32*, char*)>("CddaAppGetCDText", std::move(words), request, buffer);
}

// Recorded: type and the three parameters.
i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    return Scripted<i32 (*)(ZEBU_STATUS_EVENT*)>("UsrEventHandler",
                                                 {event->type, event->p1, event->p2, event->p3}, event);
}

}  // extern "C"
