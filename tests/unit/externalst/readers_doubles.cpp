// The readers' draw recorder for this module's binary.
#include "doubles/externalst_draws_impl.h"
