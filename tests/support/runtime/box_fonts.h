// The box's subtitle fonts for a test that draws text: links them below the
// platform root that the test has made (TempRoot), under the names the
// player opens. A missing Debian font fails the test and names its package.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sys/standin_fonts.h"
#include "sys/sys.h"

inline void LinkBoxFonts() {
    std::string error;
    ASSERT_TRUE(standin::fonts::LinkBoxFonts(error)) << error;
}

// Where the player's "/usr/local/share/fonts/<name>" lies on this machine.
inline std::string BoxFontPath(const std::string& name) {
    return SysMappedPath((std::string(standin::fonts::kFontFolder) + "/" + name).c_str());
}
