// The scripted play rate of engine_fault_doubles.h for this binary. No tests here.
#include "doubles/engine_fault_doubles_impl.h"
