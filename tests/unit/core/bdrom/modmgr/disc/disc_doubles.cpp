// The plain binary's interposers: the recording stand-ins of disc_doubles.h
// and the OS layer's creation faults.
#include "disc_doubles_impl.h"
#include "doubles/os_faults_impl.h"
