// The side-file engine's doubles for this module's binaries.
#include "doubles/externalst_doubles_impl.h"
