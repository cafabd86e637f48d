// The recorder of the reader and engine calls (nav_engine_calls.h) and,
// through the same record and script, the Video CD navigator's entries that
// the adapter calls: while recording each is kept with its arguments and
// answered from the script (navcalls::Answer) without reaching the navigator.
// The getters answer the scripted value; VcdAppGetNumberOfAudio writes it as
// the count and answers 0. No tests here.
#include "core/vcd/app/vcd_app.h"
#include "doubles/nav_engine_calls_impl.h"

namespace {

template <class F, class... A>
i32 Scripted(const char* name, std::vector<u64> recorded, A... args) {
    i32 r = 0;
    if (navcalls::Take(name, std::move(recorded), r)) return r;
    return static_cast<i32>(NextSymbol<F>(name)(args...));
}

template <class R>
R Getter(const char* name) {
    return static_cast<R>(Scripted<R (*)()>(name, {}));
}

u64 Word(const void* p) { return static_cast<u64>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" {

i32 VcdAppInitialize(void* loader, void* reader, void* engine) {
    return Scripted<i32 (*)(void*, void*, void*)>(
        "VcdAppInitialize", {Word(loader), Word(reader), Word(engine)}, loader, reader, engine);
}
i32 VcdAppStartNav(void) { return Getter<i32>("VcdAppStartNav"); }
i32 VcdAppUnInitialize(void) { return Getter<i32>("VcdAppUnInitialize"); }
i32 VcdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    return Scripted<i32 (*)(ZEBU_COMMAND, uintptr_t)>("VcdAppCommandHandler", {command, parameter}, command,
                                                      parameter);
}
void VcdAppSetPBCMode(u8 on) {
    i32 r = 0;
    if (navcalls::Take("VcdAppSetPBCMode", {on}, r)) return;
    NextSymbol<void (*)(u8)>("VcdAppSetPBCMode")(on);
}
u8 VcdAppIsPBCOn(void) { return Getter<u8>("VcdAppIsPBCOn"); }
u8 VcdAppGetRandomMode(void) { return Getter<u8>("VcdAppGetRandomMode"); }
u32 VcdAppGetRepeatMode(void) { return Getter<u32>("VcdAppGetRepeatMode"); }
u16 VcdAppGetNumberOfChapters(void) { return Getter<u16>("VcdAppGetNumberOfChapters"); }
u16 VcdAppGetCurrentChapter(void) { return Getter<u16>("VcdAppGetCurrentChapter"); }
u8 VcdAppGetCurrentAudio(void) { return Getter<u8>("VcdAppGetCurrentAudio"); }
i32 VcdAppGetNumberOfAudio(u32* count) {
    i32 r = 0;
    if (!navcalls::Take("VcdAppGetNumberOfAudio", {}, r))
        return NextSymbol<i32 (*)(u32*)>("VcdAppGetNumberOfAudio")(count);
    if (count) *count = static_cast<u32>(r);
    return 0;
}
u32 VcdAppGetTitleInfo(void) { return Getter<u32>("VcdAppGetTitleInfo"); }
u32 VcdAppGetLocationHandleSize(void) { return Getter<u32>("VcdAppGetLocationHandleSize"); }
// Recorded: the record's address and the size.
i32 VcdAppGetLocation(vcd::tagNAV_VCD_LOCATION* record, u32 size) {
    return Scripted<i32 (*)(vcd::tagNAV_VCD_LOCATION*, u32)>("VcdAppGetLocation", {Word(record), size},
                                                             record, size);
}
u32 VcdAppGetPlayTime(u8 mode) {
    return static_cast<u32>(Scripted<u32 (*)(u8)>("VcdAppGetPlayTime", {mode}, mode));
}
i32 VcdAppGetPlayRate(void) { return Getter<i32>("VcdAppGetPlayRate"); }
u32 VcdAppGetPlayState(void) { return Getter<u32>("VcdAppGetPlayState"); }
i32 VcdAppSetDigitalAudioOutput(u8 mode) {
    return Scripted<i32 (*)(u8)>("VcdAppSetDigitalAudioOutput", {mode}, mode);
}
i32 VcdAppSetAspectRatio(u8 ratio) { return Scripted<i32 (*)(u8)>("VcdAppSetAspectRatio", {ratio}, ratio); }
i32 VcdAppSetVideoFormat(u8 format) {
    return Scripted<i32 (*)(u8)>("VcdAppSetVideoFormat", {format}, format);
}

}  // extern "C"
