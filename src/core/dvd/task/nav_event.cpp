/*
 * Sends the event once; a non-zero result only reaches the log.
 */
#include "core/dvd/task/nav_event.h"

#include "util/log.h"

void NavReport(ZEBU_STATUS_EVENT event, const char* file, int line) {
    if (UsrSendStatusEvent(event) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", file, line);
}
