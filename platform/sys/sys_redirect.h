// Player paths that show another player path's file, inside the stand-in
// platform only: the BD virtual file system stand-in lays an applied update
// over the disc's files this way. Every path mapping (SysMapPath,
// SysMappedPath) follows the table.
#pragma once

#include <map>
#include <string>

// Replaces the whole table: each key, exactly as a caller names it, maps as
// its value would. An empty table removes every redirection.
void SysSetPathRedirects(std::map<std::string, std::string> redirects);
