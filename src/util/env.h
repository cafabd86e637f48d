// The process environment as the engine sees it: a private copy taken from the
// real environment on first use, read and written under one lock. The real
// environment is never written, since libraries read it from other threads.
#pragma once

#include <optional>
#include <string>

// The value, or nothing when the variable is not set (or the name is null).
std::optional<std::string> EnvGet(const char* name);
// 0; -1 for a null or empty name, a name holding '=' or a null value.
[[nodiscard]] int EnvSet(const char* name, const char* value);
// 0 (also when the variable was not set); -1 for a bad name.
[[nodiscard]] int EnvUnset(const char* name);
bool EnvIsSet(const char* name);
