#include "core/metanav/adapters/medianav_streamvideo.h"

#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

cStream* ReaderStream() { return cMediaNav::m_DataStreamLowBitrate[0].stream; }

}  // namespace

cMediaNav_StreamVideo::cMediaNav_StreamVideo(void* loader_, void* dr_, void* pe_, void* playlist)
    : cMediaNav(loader_, dr_, pe_), app_(loader_, dr_, pe_, ReaderStream(), playlist), playlist_(playlist) {
    AppLog("cMediaNav_StreamVideo: playlist %p\n", playlist_);
}

cMediaNav_StreamVideo::~cMediaNav_StreamVideo() { (void)PEiStreamCtrlConfigVideoDecoderMemory(pe, 1, 0); }

u32 cMediaNav_StreamVideo::NavStart() {
    if (app_.start() != 0) {
        AppLog("cMediaNav_StreamVideo::NavStart --Failed");
        return 1;
    }
    started_.store(1);
    return 0;
}

u32 cMediaNav_StreamVideo::NavStop() {
    started_.store(0);
    if (app_.stop() != 0) {
        AppLog("cMediaNav_StreamVideo::NavStop --Failed");
        return 1;
    }
    return 0;
}

u32 cMediaNav_StreamVideo::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    return app_.command(command, parameter) != 0 ? 1 : 0;
}

u32 cMediaNav_StreamVideo::NavSet(_tagNAVSET id, u32 value, void*) {
    if (started_.load() == 0) return 1;
    if (id == NAVSET_AUDIO_LANGUAGE) {
        AppLog("cMediaNav_StreamVideo::NavSet Audio=%d\n", value);
        app_.setDefaultAudio(value);
    } else if (id == NAVSET_SUBTITLE_LANGUAGE) {
        AppLog("cMediaNav_StreamVideo::NavSet Subtitle=%d\n", value);
        app_.setDefaultSubtitle(value);
    }
    return 0;
}

cMediaNav* cMediaNav_StreamVideo::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_StreamVideo(args.loader, args.dr, args.pe, args.location);
}
