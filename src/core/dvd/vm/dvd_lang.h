// The two-letter language codes of lang_string and their three-letter forms
// that the host is given.
#pragma once

#include "util/types.h"

// The packed three-letter code ("eng" 0x656E67) of an entry of lang_string;
// 0 for blanks and the codes without one.
u32 ThreeLetterCode(const char (&two_letter)[2]);
