// The command line of metanav-host.
#pragma once

#include <string>
#include <vector>

#include "host_faults.h"

struct HostOptions {
    std::string disc;        // a disc image (ISO/UDF), a CUE sheet or a disc's directory tree
    std::string usb;         // a folder mounted as the stick in USB port a
    std::string root;        // the platform root; empty: a temporary folder
    std::string bdjScripts;  // a folder of the BD-J module's object scripts; empty: none
    std::string wav;         // a WAV file that receives what the sound played; empty: none
    std::string evidence;    // a folder for what the decoders were fed, and its decode; empty: none
    std::string net;         // the network interface the DLNA control point uses; empty: the scripted stack
    std::vector<HostDriveFault> driveFaults;  // --drive-faults, in their order
    bool quiet = false;
    bool times = false;                 // a line of play times each second while a navigator runs
    std::vector<std::string> commands;  // words after the options; empty: standard input
};

enum class HostParse { kRun, kHelp, kError };

// Fills `out` from argv; on kError `error` says what was wrong.
HostParse HostParseArguments(int argc, const char* const* argv, HostOptions& out, std::string& error);
std::string HostUsage(const std::string& program);
