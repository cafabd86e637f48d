// The subtitle files beside the video as the stream selection sees them:
// the entry after the file's own tracks, started, stopped and shown through
// the side-file subtitle engine.
#include "core/stream_video/stream_video_app/stream_video_app.h"

void StreamVideoApp::stopExternalSubtitle() { ext_.stopDivX_ExtSubtitle(); }

void StreamVideoApp::startExternalSubtitle(int entry, u32 start) {
    ext_.selected = entry;
    (void)ext_.startDivX_ExtSubtitle(start, engine_, static_cast<u32>(tracks_.videoFrameRate));
}

void StreamVideoApp::showExternalSubtitle(bool on) {
    if (ext_.engine) (void)ExternalSTShow(ext_.engine, on ? 1 : 0);
}
