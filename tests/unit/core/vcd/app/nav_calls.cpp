// The plain binary's copy of the navigator's call interposers and of the OS
// creation faults.
#include "doubles/nav_calls_impl.h"
#include "doubles/os_faults_impl.h"
