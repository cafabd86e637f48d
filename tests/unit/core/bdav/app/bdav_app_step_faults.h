// One failing step of the application interface's start or directory load:
// the database calls it makes pass through to the databases unless a test
// arms one of them, which then answers the code once, at its n-th call from
// the arming on, without reaching the database. The interposers are in
// bdav_app_step_faults.cpp and serve the whole binary.
#pragma once

#include <string>

namespace bdavappfault {

// `name` is the database function's own name; `nth` counts from 0.
void Fail(const std::string& name, int code, int nth = 0);
void Clear();
// The armed step was reached.
bool Fired();

}  // namespace bdavappfault
