// A status event of the navigator to the host: a failed report is logged
// with the reporting file and line and otherwise ignored.
#pragma once

#include "usrapi/usrapi.h"

void NavReport(ZEBU_STATUS_EVENT event, const char* file, int line);
