// The plain binary's copy of the navigator's call interposers.
#include "doubles/nav_calls_impl.h"
