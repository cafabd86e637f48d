// Picture-in-picture needs the full output: the test the video-positioning
// setters make before they take the output away from the primary video.
#pragma once

// 1 when a play item of the loaded playlist has a secondary video entry, 0
// when none has, -1 when the playlist cannot be read (logged with fn).
int PbcVPCPlaylistHasSecondaryVideo(const char* fn);
