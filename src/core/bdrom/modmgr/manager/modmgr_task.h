// "ModMgrTask", the module manager's one task: started by ModMgrCreate, ended
// by the quit message of ModMgrDelete.
#pragma once

#include "util/types.h"

u32 ModMgrTask();
