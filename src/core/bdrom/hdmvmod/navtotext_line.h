// The listing's one line: a fixed buffer that pieces are formatted into with
// bounded formatting. A piece that does not fit is cut at the buffer's end;
// nothing is ever written past it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace navtotext {

inline constexpr std::size_t kLineBytes = 500;

class Line {
public:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        const std::size_t room = kLineBytes - length_;
        if (room <= 1) return;  // full: only the terminator is left
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text_ + length_, room, format, args);
        va_end(args);
        if (n < 0) {
            text_[length_] = '\0';
            return;
        }
        length_ += static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room - 1;
    }
    const char* Text() const { return text_; }
    std::size_t Length() const { return length_; }

private:
    char text_[kLineBytes] = {};
    std::size_t length_ = 0;
};

}  // namespace navtotext
