// The recorder of the navigator's reader and engine calls (nav_engine_calls.h), once for each DVD-VR scenario
// binary.
#include "doubles/nav_engine_calls_impl.h"
