// The interposers of the plain test binary: the adapter's neighbours
// (adapter_calls.h), the reader and engine calls (nav_engine_calls.h) and the
// OS layer's creation faults (os_faults.h). No tests here.
#include "adapter_calls_impl.h"
#include "doubles/nav_engine_calls_impl.h"
#include "doubles/os_faults_impl.h"
