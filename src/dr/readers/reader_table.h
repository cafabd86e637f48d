// Inside the readers: the object behind a handle of the handle family.
#pragma once

#include <memory>

#include "dr/readers/data_reader.h"

// Null for 0, a stale or an unknown handle. The reader stays alive while the
// pointer is held, even when its handle is closed meanwhile.
std::shared_ptr<cDataReader> ReaderOfHandle(int handle);
