// The watchdog service the configuration's creation starts, until the power
// states and watchdog are built: it only says so.
#include "pe/pe_iconfig/pe_iconfig_seams_tasks.h"
#include "util/not_built.h"

extern "C" void peiConfigStartWatchdogService(void) { (void)NotBuiltYet("peiConfigStartWatchdogService", 0); }
