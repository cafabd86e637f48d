// The flashing service's parts shared inside platform/flash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flash/upe_control.h"

namespace standin::upe {

// "YYYY-MM-DD" with a month 1 to 12 and a day 1 to 31.
bool ValidDate(std::string_view s);

// SHA-256 of the bytes.
void Sha256(const unsigned char* bytes, std::size_t size, unsigned char out[32]);
std::string HexOf(const unsigned char* bytes, std::size_t size);

}  // namespace standin::upe
