// The recorder of the navigator's reader and engine calls, for this binary.
#include "nav_engine_calls_impl.h"
