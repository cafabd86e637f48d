// Not built yet: play location, marks, random and shuffle order; the stream attribute, mark and timing
// queries. Each stub logs "<name>: not built yet" and answers its failure; the module that builds a function
// deletes its stub here (and this file with the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

// Answers queries on location, play order, marks and stream attributes with a fixed failure value
// that suits each return type: -1 for most int calls, kPbcNoTime or kPbcNoPlayItem where those
// constants fit, and 0 for counts and times. Nothing is read from the handle and no output pointer
// is written. No call leaves state behind for another, so the order of calls does not matter.
u32 PbcPLCtrlUpdateLocation(tagPBC_HANDLE*, u32, u32, u32) {
    return NotBuiltYet("PbcPLCtrlUpdateLocation", kPbcNoTime);
}
// The u32 output keeps whatever the caller had in it, so it may be read only after the result has
// been tested.
int PbcPLCtrlGetPlayListTime(tagPBC_HANDLE*, u16, u32, u32*) {
    return NotBuiltYet("PbcPLCtrlGetPlayListTime", -1);
}
// The answer is 0 although the type is signed, so a test for a negative result does not catch it.
i32 PbcPLCtrlCalculatePLMark(const tagPLAYLISTMARK_db*, u16, u32, u8) {
    return NotBuiltYet("PbcPLCtrlCalculatePLMark", 0);
}
// kPbcNoPlayItem is answered instead of 0, which could be taken for the first play item.
u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16, u32) {
    return NotBuiltYet("PbcPLCtrlGetNextPlayitem", kPbcNoPlayItem);
}
u16 PbcPLCtrlGetPrevPlayitem(tagPBC_HANDLE*, u16) {
    return NotBuiltYet("PbcPLCtrlGetPrevPlayitem", kPbcNoPlayItem);
}
u16 PbcPLCtrlInitRandomShuffle() { return NotBuiltYet("PbcPLCtrlInitRandomShuffle", kPbcNoPlayItem); }
// The cast gives the literal the function's own type; 255 is the largest value a u8 holds.
u8 PbcPLCtrlGetRandomShuffleIndex(tagPBC_HANDLE*) {
    return NotBuiltYet("PbcPLCtrlGetRandomShuffleIndex", static_cast<u8>(255));
}
// A void function has no failure to return: the 0 only fills NotBuiltYet's second argument, the
// cast discards the result, and the log line is the sole trace. Nothing is saved here, so the
// restore below brings nothing back.
void PbcPLCtrlBackupRandomShuffle() { (void)NotBuiltYet("PbcPLCtrlBackupRandomShuffle", 0); }
void PbcPLCtrlRestoreRandomShuffle() { (void)NotBuiltYet("PbcPLCtrlRestoreRandomShuffle", 0); }
void PbcPLCtrlNotifyPlayRateChange(tagPBC_HANDLE*, u32) {
    (void)NotBuiltYet("PbcPLCtrlNotifyPlayRateChange", 0);
}
void PbcPLCtrlSetLastNotifiedRate(u32) { (void)NotBuiltYet("PbcPLCtrlSetLastNotifiedRate", 0); }
void PbcPLCtrlRecordRandomShuffleItem(u8, u16, u32) {
    (void)NotBuiltYet("PbcPLCtrlRecordRandomShuffleItem", 0);
}
// Returns a reference, so the object must outlive the call.
const tagPBC_RANDOM_SHUFFLE& PbcPLCtrlGetRandomShuffleState() {
    // Static storage keeps the referenced object valid after the return; a plain local would leave
    // the caller with a dangling reference. All callers share this one object, and const stops
    // them from changing it through the reference.
    static const tagPBC_RANDOM_SHUFFLE none{};
    (void)NotBuiltYet("PbcPLCtrlGetRandomShuffleState", 0);
    return none;
}
void PbcPLCtrlSeedRandom(u32) { (void)NotBuiltYet("PbcPLCtrlSeedRandom", 0); }
u32 PlayCtrlGetPlayListDuration() { return NotBuiltYet("PlayCtrlGetPlayListDuration", 0u); }
// With a count of 0, a loop from 0 up to the count runs no pass.
u16 PlayCtrlGetNumberOfPlayItems() {
    return NotBuiltYet("PlayCtrlGetNumberOfPlayItems", static_cast<u16>(0));
}
u16 PlayCtrlGetNumberOfPlayItemsInPL(u32) {
    return NotBuiltYet("PlayCtrlGetNumberOfPlayItemsInPL", static_cast<u16>(0));
}
u32 PlayCtrlGetNumberOfAudio() { return NotBuiltYet("PlayCtrlGetNumberOfAudio", 0u); }
// The attribute structure is not filled in, here or in the five attribute queries that follow, so
// after -1 it still holds the caller's old contents.
int PlayCtrlGetIGAttributes(u32, tagSTREAM_ATTRIBUTES_db*) {
    return NotBuiltYet("PlayCtrlGetIGAttributes", -1);
}
int PlayCtrlGetPGTextSTAttributes(u32, tagSTREAM_ATTRIBUTES_db*) {
    return NotBuiltYet("PlayCtrlGetPGTextSTAttributes", -1);
}
int PlayCtrlGetPrimaryAudioAttributes(u32, tagSTREAM_ATTRIBUTES_db*) {
    return NotBuiltYet("PlayCtrlGetPrimaryAudioAttributes", -1);
}
int PlayCtrlGetSecondaryAudioAttributes(u32, tagSTREAM_ATTRIBUTES_db*) {
    return NotBuiltYet("PlayCtrlGetSecondaryAudioAttributes", -1);
}
int PlayCtrlGetPrimaryVideoAttributes(u32, tagSTREAM_ATTRIBUTES_db*) {
    return NotBuiltYet("PlayCtrlGetPrimaryVideoAttributes", -1);
}
int PlayCtrlGetSecondaryVideoAttributes(u32, tagSTREAM_ATTRIBUTES_db*) {
    return NotBuiltYet("PlayCtrlGetSecondaryVideoAttributes", -1);
}
int PlayCtrlGetMarkInfo(u16, u8, tagPLAYLISTMARK_ENTRY_db*) { return NotBuiltYet("PlayCtrlGetMarkInfo", -1); }
u16 PlayCtrlGetNumberOfMarks(u8) { return NotBuiltYet("PlayCtrlGetNumberOfMarks", static_cast<u16>(0)); }
u16 PlayCtrlGetCurrentMark(u8) { return NotBuiltYet("PlayCtrlGetCurrentMark", static_cast<u16>(0)); }
// 0 is also a possible time at the very start, so the value alone does not tell a failure; the log
// line does.
u32 PlayCtrlGetCurrentPlayListTime() { return NotBuiltYet("PlayCtrlGetCurrentPlayListTime", 0u); }
u32 PlayCtrlGetAsyncPIPElapsedTime() { return NotBuiltYet("PlayCtrlGetAsyncPIPElapsedTime", 0u); }
u8 PlayCtrlGetCurrentApplicationType() {
    return NotBuiltYet("PlayCtrlGetCurrentApplicationType", static_cast<u8>(0));
}
u32 PlayCtrlIsButtonSelected() { return NotBuiltYet("PlayCtrlIsButtonSelected", 0u); }
int PlayCtrlGetMetadataOffsetID(u8*) { return NotBuiltYet("PlayCtrlGetMetadataOffsetID", -1); }
int PlayCtrlSetMetadataOffsetID(u32) { return NotBuiltYet("PlayCtrlSetMetadataOffsetID", -1); }
// The layer pointer is neither read nor written.
int PlayCtrlSetGraphicsAspectRatio(bdvd_dfb_ext_layer**, u32) {
    return NotBuiltYet("PlayCtrlSetGraphicsAspectRatio", -1);
}
