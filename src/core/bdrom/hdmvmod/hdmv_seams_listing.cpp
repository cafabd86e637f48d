// Not built yet: the command listing. Each stub goes when its function is built.
#include "core/bdrom/hdmvmod/navtotext.h"
#include "util/not_built.h"

int NavToText(tagMVOBJ_NAV_COMMAND*) { return NotBuiltYet("NavToText", -1); }
