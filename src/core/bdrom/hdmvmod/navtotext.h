// A diagnostic listing of one navigation command as one line on standard
// output, with the current values of the registers it names. Nothing in the
// engine calls it.
#pragma once

#include "core/bdrom/movieobjdb/movieobjdb.h"

extern "C" {
// 0 when the line was printed; -1 for an operand-count error, when only the
// error line is printed.
int NavToText(tagMVOBJ_NAV_COMMAND* cmd);
}
