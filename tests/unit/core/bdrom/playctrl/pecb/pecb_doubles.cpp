// The callback doubles of the plain test binary.
#include "pecb_doubles_impl.h"
