// The timing of the module manager's calls into the BD-J module: how long a
// load or a terminate takes is what start-up profiling looks at first.
#pragma once

#include <sys/time.h>

#include "os/os.h"
#include "sys/sys.h"
#include "util/log.h"
#include "util/timing_profiling.h"

namespace modmgr {

template <class Call>
int TimedBDJCall(const char* caller, const char* callText, BDJProfile profile, Call call) {
    timeval before{};
    timeval after{};
    timeval difference{};
    (void)OS_GetTimeOfDay(&before);
    const int result = call();
    (void)OS_GetTimeOfDay(&after);
    const long ms = timeval_diff(&difference, &after, &before);
    AppLog("%s: %s took %ld.%06ld secs\n", caller, callText, static_cast<long>(difference.tv_sec),
           static_cast<long>(difference.tv_usec));
    if (profile != BDJProfile::None) {
        if (cTimingProfiling* timing = cTimingProfiling::Instance()) {
            if (profile == BDJProfile::Load) {
                timing->SetTimeOfBDJLoadBDJO(ms);
            } else {
                timing->SetTimeOfBDJTerminateBDJO(ms);
            }
        }
    }
    return result;
}

}  // namespace modmgr
