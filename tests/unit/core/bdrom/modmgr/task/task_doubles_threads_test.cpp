// The doubles of task_doubles.h in the threads test binary (named so that it
// joins that binary).
#include "task_doubles_impl.h"
