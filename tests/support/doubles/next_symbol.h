// The definition of a function past this binary's own: what a test double
// that interposes an engine or platform call forwards to. A missing one ends
// the test binary at once, since every later result would be meaningless.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

template <class F>
F NextSymbol(const char* name) {
    void* fn = dlsym(RTLD_NEXT, name);
    if (!fn) {
        std::fprintf(stderr, "no next definition of %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(fn);
}
