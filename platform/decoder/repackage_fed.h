// The stand-in repackager's fed road: no I/O callbacks and no file name, so
// the caller pushes the stream's bytes in order with `feed` (the push
// playback device). The stream cannot seek, so only the containers that
// play front to back as they arrive are taken: program and PES streams,
// transport streams and MPEG audio, whose bytes already have the playback
// channel's framing and go out as they came (MPEG audio without the ID3 tags
// around its frames).
#pragma once

#include "decoder/bdvd_repackage.h"

namespace standin {

// True for the open records the fed road serves: a header given, no I/O
// callbacks, no file name.
bool IsFedOpen(const bdvd_repackage_bmedia_open_params& params);

// Null, with a log line, for a media type the road cannot play unseekable.
bdvd_repackage_api* OpenFedEngine(const bdvd_repackage_bmedia_open_params& params);

}  // namespace standin
