/*
 * Reports a refused operation, with p as the event's first argument.
 */
#include "core/dvd/task/nav_event.h"
#include "core/dvd/uop/nav_keys.h"

void uop_prohibited_msg(u32 p) {
    NavReport({USR_EVENT_PROHIBITED, p, 0, 0}, "src/core/dvd/nav_task", __LINE__);
}
