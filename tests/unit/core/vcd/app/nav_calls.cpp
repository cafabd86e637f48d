// The plain binary's copy of the navigator's call interposers and of the OS
// creation faults.
#include "nav_calls_impl.h"
#include "os_faults_impl.h"
