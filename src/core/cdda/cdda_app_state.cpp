// The audio CD navigator's one module record.
#include "core/cdda/cdda_app_internal.h"

constinit tagCDDAAPPCONTROL CddaAppControl{};
