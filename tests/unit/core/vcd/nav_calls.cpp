// The navigator's call interposers (nav_calls.h), once for the module's binary.
#include "doubles/nav_calls_impl.h"
