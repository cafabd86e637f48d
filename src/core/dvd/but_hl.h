// DVD menu buttons: the highlight of a VOBU's buttons, their selection and
// activation.
#pragma once

#include "util/types.h"

u32 enable_spu();
void forcedly_activate_button();
