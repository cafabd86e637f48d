// Inspection of the stand-in buffer atoms (batom.h), for tests. Not part of
// the platform contract.
//
// Behaviour the engine sees:
// - A factory holds a fixed table of atoms, taken from its allocator at
//   creation; an atom beyond it is refused (null), never allocated on the side.
// - An atom's user data up to 64 bytes lives in its table entry; a larger
//   one, and the range lists of extracts across more than two atoms, come
//   from the factory's allocator.
// - An atom's free callback runs first when its last reference goes, then the
//   references it holds on other atoms are dropped, oldest range first; both
//   may free further atoms, which is how a chain of atoms goes back in order.
// - A cursor over an accumulator reads the bytes it held when the cursor was
//   made; bytes added later are not seen. After a trim or a clear no earlier
//   cursor of it is valid: the owner makes a new one.
// - Reads past a cursor's end fail (EOF, 0 bytes, missing bytes as zeros);
//   the bit reader returns zero bits there.
// - Destroying a factory while atoms are alive logs a line naming their
//   number and frees the table anyway.
#pragma once

#include "os/os_types.h"

namespace standin::batom {

struct Live {
    u32 factories = 0;
    u32 atoms = 0;  // atoms of every factory not yet freed
    u32 accums = 0;
    u32 pipes = 0;
    bool operator==(const Live&) const = default;
};
Live LiveObjects();

}  // namespace standin::batom
