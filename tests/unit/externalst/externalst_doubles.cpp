// The side-file engine's doubles and the OS-layer faults for this module's
// binaries: include neither impl again in the module.
#include "doubles/externalst_doubles_impl.h"
#include "doubles/os_faults_impl.h"
