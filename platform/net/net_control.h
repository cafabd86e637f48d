// Control of the network status stand-in, for the host and tests. The engine
// never calls these.
//
// Each of the two slots names a host interface or is empty. A slot's link
// state follows the interface's flags (up and running) unless a test sets it.
#pragma once

#include <string>

namespace standin::net {

// Puts an interface name into slot 0 or 1 (empty: no interface) and lets its
// link follow the flags again. Out-of-range slots are ignored.
void SetInterface(unsigned slot, const std::string& name);
std::string Interface(unsigned slot);

// Link state told by the test: 1 up, 0 down, -1 back to the flags.
void SetLink(unsigned slot, int state);

// NetAppOpen fails while set; NetAppGetIfaceName fails for `slot` while set.
void FailOpen(bool fail);
void FailName(unsigned slot, bool fail);

// Sessions opened and not yet closed.
int OpenSessions();

// Empties both slots, forgets the told states and the failures.
void Reset();

}  // namespace standin::net
