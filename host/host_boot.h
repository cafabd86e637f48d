// The engine's boot cycle as the host drives it, from the initial state to
// full power.
#pragma once

#include <functional>

class cMetaNav;

// BootupToFullPower(1), power toggle (off), dark, standby (the forced timer
// wake returns it at once: drowsy), power toggle (full power). True when full
// power was reached; false on a failure or once `stop()` answers true.
bool HostBootToFullPower(cMetaNav& engine, const std::function<bool()>& stop);
