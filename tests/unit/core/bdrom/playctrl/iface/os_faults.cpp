// This binary's OS-layer fault interposers (see os_faults.h).
#include "doubles/os_faults_impl.h"
