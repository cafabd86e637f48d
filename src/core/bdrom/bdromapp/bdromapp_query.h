// The shape every BD-ROM application query shares: while the application is
// not initialised it logs that and gives its neutral answer; otherwise it
// asks the module manager (or the databases).
#pragma once

#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "util/log.h"

namespace bdromapp {

template <class R, class Answer>
R Query(const char* fn, R notInitialised, Answer answer) {
    if (!Initialized()) {
        AppLog("%s: BD-ROM App not initialized!\n", fn);
        return notInitialised;
    }
    return static_cast<R>(answer());
}

}  // namespace bdromapp
