// The DVD navigator's own state as the process starts it, for the unit-test
// rigs that drive its functions directly: each rig calls the resets, then sets
// only what its own tests need (a domain, a playing state, a PGC in memory).
// They write variables only and call nothing that reaches the reader or the
// engine.
#pragma once

namespace dvdstate {

// Everything the navigator keeps between calls but the tables a disc fills:
// the position and play state, the registers (as the navigator initialises
// them, parental level off), the resume record and saved locations, the NAV
// pack and its flags, angles, repeat, trick play, highlight, decoder modes,
// time display and deadlines. For a rig on a fixture disc, after its insert.
void ResetNavigatorState();

// The same with the tables a disc fills cleared as well (the video manager's,
// the title set's matrix and the loaded PGC: an insert loads the first-play
// PGC), for a rig that writes its own tables.
void ResetNavigatorWithoutDisc();

// The decoder modes alone (sub-picture variant and stream, audio and video
// modes), for a rig that resets them on the tables of a disc it has loaded.
void ResetDecoderModes();

}  // namespace dvdstate
