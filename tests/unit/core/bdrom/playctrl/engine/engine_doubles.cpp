// The engine doubles of the plain test binary.
#include "engine_doubles_impl.h"
