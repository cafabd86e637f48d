// The one source of this binary that defines the engine's calls in place of
// the library's, and the OS layer's creation calls that tests make fail.
#include "doubles/media_engine_calls_impl.h"
#include "doubles/os_faults_impl.h"
