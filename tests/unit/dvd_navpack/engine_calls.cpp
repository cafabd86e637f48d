// The reader and engine call recorder of nav_engine_calls.h for this binary.
#include "nav_engine_calls_impl.h"
