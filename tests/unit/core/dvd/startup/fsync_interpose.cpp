// The test binary's fsync: the engine's calls land here, so that a test can
// make the flush of a resume record fail.
#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "startup_fixture.h"

namespace startup_test {
bool fail_fsync = false;
}

extern "C" int fsync(int fd) {
    if (startup_test::fail_fsync) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}
