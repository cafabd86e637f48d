// What every reader of a DVD-family demultiplexer output does with what it
// is done with, written once for the set-up and take-down, the playback
// tasks, the pack task and the capture task.
#pragma once

#include "cPayload.h"
#include "cStream.h"
#include "demux/demux_output_message.h"

// Gives the handle back to its pool with the scheduler locked and clears it;
// null is left alone. Without the lock the handle is logged and left
// unreleased (its buffer leaks): a release that races the pool's other users
// could corrupt it.
void DvdFamilyReleasePayload(cPayload*& payload);

// The message's handle released and its sender (a waiting demultiplexer or
// data task) told that it is done.
void DvdFamilyFinishMessage(tDemuxOutputMessage& message);

// A received message (of an output or of the demultiplexer's input) handed back as its reader would: finished
// (the sender told only when `tellSender`: once the demultiplexer is gone
// its semaphore is too), then cleared and freed.
void DvdFamilyGiveBack(cStream* stream, u8* slot, bool tellSender = true);
