// What the application interface's files share.
#pragma once

namespace vcd {

// The module named in the log lines that carry a source line.
inline constexpr const char* kVcdAppFile = "src/core/vcd/vcd_app";

}  // namespace vcd
