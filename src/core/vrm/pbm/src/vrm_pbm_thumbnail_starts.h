// Thumbnail requests are queued to "VRMThread" and started there, but a
// cancel closes the capture at once on the caller's thread: a cancel that
// came before the start of a request queued ahead of it would close nothing,
// and the start would then open a capture that no one closes, leaving the
// play it cut off stopped. So the poster counts the requests it queues, each
// start takes one off when done, and a cancel first waits for none to be
// pending.
#pragma once

// The poster: one more request about to be queued, and one taken back when
// the queue refused it.
void VRM_PBM_ThumbnailQueued(void);
void VRM_PBM_ThumbnailNotQueued(void);

// The cancel: returns once every queued request has been started (answered
// or under way), or after a second; then none is pending, so a request that
// never started (dropped with the queue at a shut-down) holds no later
// cancel up.
void VRM_PBM_AwaitThumbnailStarts(void);
