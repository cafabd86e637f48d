// The navigator adapter of recorded Blu-ray discs (BDAV): it sets the
// presentation engine and the disc reader up for two transport-stream inputs,
// starts the BDAV application (bdav_app.h) and forwards host commands,
// queries and settings to it. The host counts a playlist's chapter marks as
// chapters, with a "First Chapter" standing for the playlist's start when its
// first chapter mark lies later: the adapter translates those numbers into
// the application's mark indexes.
#pragma once

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"
#include "core/metanav/facade/metanav_facade_types.h"

class cMediaNav_BDAV : public cMediaNav {
public:
    // A failing step is logged and leaves the adapter not alive (IsAlive), so
    // that the engine's start fails; the destructor undoes what was set up.
    cMediaNav_BDAV(void* loader, void* dr, void* pe);
    ~cMediaNav_BDAV() override;

    // Plays only with auto-play set (NavSet 15).
    u32 NavStart() override;
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    // Ids it does not answer give 0 with `out` 0, which the engine's getters
    // take as a valid zero.
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    static cMediaNav* Make(const MetaNavAdapterArgs& args);

    // The index of the mark that the host's chapter number names in the record's
    // playlist: 0 with `index` set (kFirstChapter for the playlist's
    // start before a later first chapter mark); 1 when there is no such chapter
    // or a mark query fails; -6 for a mark type other than 0 (chapter) or when
    // the marks cannot be counted.
    static i32 translatePlaymarkID(const tagZEBU_PLAYMARK_INFO& info, u16& index);
    static constexpr u16 kFirstChapter = 0xFFFF;

private:
    bool Construct();

    u32 autoPlay_ = 0;
    bool highAttached_ = false;
    bool lowAttached_ = false;
    bool appStarted_ = false;
};

// The host's thumbnail request (NavGet 63), answered later by status event 77
// or 78 carrying `context`.
u32 MediaNavBdavRequestThumbnail(tag_ZEBU_THUMBNAIL_INFO* info, uintptr_t context);
