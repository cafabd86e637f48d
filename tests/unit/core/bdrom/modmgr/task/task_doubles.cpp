// The doubles of task_doubles.h in the plain test binary.
#include "task_doubles_impl.h"
