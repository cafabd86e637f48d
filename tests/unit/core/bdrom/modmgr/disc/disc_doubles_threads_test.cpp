// The threads binary's interposers: the recording stand-ins of
// disc_doubles.h.
#include "disc_doubles_impl.h"
