#pragma once

#include "os/os_types.h"
