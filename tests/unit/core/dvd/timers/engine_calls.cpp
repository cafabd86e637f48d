#include "doubles/nav_engine_calls_impl.h"
