// Recording doubles of what the playback scenario calls: the reader and
// stream-control calls, the playlist-control functions of its neighbours
// (scripted), the playlist load (served from playlists the test wrote), the
// output mode and the host status events. They take the place of the
// library's functions in this test binary.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "rigs/pbc_engine_queue.h"
#include "util/types.h"

namespace scen {

struct Script {
    int stopResult = 0;
    int startResult = 0;
    int playItemResult = 0;
    int drStopStreamResult = 0;
    int selectVideoResult = 0;
    i32 peState = 0;
    u32 playSSVideo = 0;
    u32 outputMode = 0;
    u8 shuffleIndex = 255;
    u16 nextItem = 65535;
    u16 prevItem = 65535;
    u16 firstDrawn = 0;
};

using PlayCall = PbcPlayItemCall;

struct StartCall {
    u32 playlist;
    u16 item;
    u32 time;
    u8 index;
    u32 newPlaylist;
};

Script& script();
// Every recorded call in order, as "DRStop", "Flush 3", "StopPL 1", ...
std::vector<std::string>& calls();
std::vector<PlayCall>& plays();
std::vector<StartCall>& starts();
// The playlist files MPLSLoad finds, by number.
std::map<u32, std::vector<u8>>& playlists();
// abortPending as DRStop saw it.
u32& abortPendingAtDRStop();
void Reset();

}  // namespace scen
