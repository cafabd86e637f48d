// The decoder tests' fault interposers are the PG tests' own: one set of
// interposers for the OS and platform calls both decoders make.
#include "unit/pg_decode/pg_faults.cpp"
