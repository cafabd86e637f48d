// This binary's OS-layer fault interposers (see os_faults.h).
#include "os_faults_impl.h"
