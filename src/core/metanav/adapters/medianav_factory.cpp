#include "core/metanav/adapters/medianav_factory.h"

#include <array>

#include "core/metanav/adapters/medianav_bdav.h"
#include "core/metanav/adapters/medianav_bdrom.h"
#include "core/metanav/adapters/medianav_cdda.h"
#include "core/metanav/adapters/medianav_dvd.h"
#include "core/metanav/adapters/medianav_music.h"
#include "core/metanav/adapters/medianav_streamvideo.h"
#include "core/metanav/adapters/medianav_update.h"
#include "core/metanav/adapters/medianav_vcd.h"
#include "core/metanav/adapters/medianav_vrm.h"
#include "util/maker_table.h"
#include "util/not_built.h"

namespace {

struct AdapterSlot {
    tag_ZEBU_MEDIA_FORMAT format;
    const char* adapterClass;
    MetaNavAdapterMaker maker;  // null while the class is not built
};

// The formats that have an adapter, with the class each one builds.
constexpr std::array<AdapterSlot, 12> kAdapterSlots{{
    {MEDIA_FORMAT_DVD_A, "cMediaNav_DVD", &cMediaNav_DVD::Make},
    {MEDIA_FORMAT_DVD_V, "cMediaNav_DVD", &cMediaNav_DVD::Make},
    {MEDIA_FORMAT_BDROM, "cMediaNav_BDROM", &cMediaNav_BDROM::Make},
    {MEDIA_FORMAT_AVCHD, "cMediaNav_BDROM", &cMediaNav_BDROM::Make},
    {MEDIA_FORMAT_VCD, "cMediaNav_VCD", &cMediaNav_VCD::Make},
    {MEDIA_FORMAT_SVCD, "cMediaNav_VCD", &cMediaNav_VCD::Make},
    {MEDIA_FORMAT_CDDA, "cMediaNav_CDDA", &cMediaNav_CDDA::Make},
    {MEDIA_FORMAT_VRM, "cMediaNav_VRM", &cMediaNav_VRM::Make},
    {MEDIA_FORMAT_BDAV, "cMediaNav_BDAV", &cMediaNav_BDAV::Make},
    {MEDIA_FORMAT_UPDATE, "cMediaNav_UPDATE", &cMediaNav_UPDATE::Make},
    {MEDIA_FORMAT_STREAM_VIDEO, "cMediaNav_StreamVideo", &cMediaNav_StreamVideo::Make},
    {MEDIA_FORMAT_MUSIC, "cMediaNav_Music", &cMediaNav_Music::Make},
}};

constexpr auto kBuiltIn = [] {
    std::array<MetaNavAdapterMaker, kAdapterSlots.size()> row{};
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = kAdapterSlots[i].maker;
    return row;
}();

// Read by the command task, written by tests.
constinit MakerTable<MetaNavAdapterMaker, kAdapterSlots.size()> gMakers{kBuiltIn};

int SlotOf(tag_ZEBU_MEDIA_FORMAT format) {
    for (std::size_t i = 0; i < kAdapterSlots.size(); ++i)
        if (kAdapterSlots[i].format == format) return static_cast<int>(i);
    return -1;
}

}  // namespace

cMediaNav* MetaNavMakeAdapter(const MetaNavAdapterArgs& args) {
    const int slot = SlotOf(args.format);
    if (slot < 0) return nullptr;
    const MetaNavAdapterMaker maker = gMakers.At(static_cast<std::size_t>(slot));
    if (!maker)
        return NotBuiltYet<cMediaNav*>(kAdapterSlots[static_cast<std::size_t>(slot)].adapterClass, nullptr);
    return maker(args);
}

MetaNavAdapterMaker MetaNavSetAdapterMaker(tag_ZEBU_MEDIA_FORMAT format, MetaNavAdapterMaker maker) {
    const int slot = SlotOf(format);
    if (slot < 0) return nullptr;
    return gMakers.Exchange(static_cast<std::size_t>(slot), maker);
}
