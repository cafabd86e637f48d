/*
 * Turns the command line into HostOptions and builds the usage text. Options are read up to the
 * first word without a leading '-', or past a "--", and everything after is kept word for word as
 * commands. Only then are the paths looked up on disk and the commands test-parsed, so a malformed
 * option is reported before a missing path. Given --disc a.iso -q start dvd, the disc is a.iso,
 * quiet is set and the commands are start and dvd.
 */
#include "host_options.h"

#include <sys/stat.h>

#include "host_commands.h"
#include "host_names.h"
#include "host_settings.h"

namespace {
// Follows symbolic links, as stat does, and answers false for any stat failure, not just a missing
// path.
bool Exists(const std::string& path, bool wantDirectory) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    return !wantDirectory || S_ISDIR(st.st_mode);
}
}  // namespace

HostParse HostParseArguments(int argc, const char* const* argv, HostOptions& out, std::string& error) {
    // Clears what an earlier call left; after kHelp or kError it may be partly filled.
    out = HostOptions{};
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Dropped itself, it lets the first command word begin with '-'.
        if (arg == "--") {
            ++i;
            break;
        }
        // An empty word ends the options and becomes the first command word, while a lone "-" goes
        // on and ends as an unknown option.
        if (arg.empty() || arg[0] != '-') break;
        // Returns without reading what follows, but an error in an earlier option has already been
        // reported by then.
        if (arg == "-h" || arg == "--help") return HostParse::kHelp;
        if (arg == "-q" || arg == "--quiet") {
            out.quiet = true;
            continue;
        }
        if (arg == "--times") {
            out.times = true;
            continue;
        }
        if (arg == "--drive-faults") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "option '" + arg + "' needs a value";
                return HostParse::kError;
            }
            // Each occurrence adds a fault, where the string options below keep only the last
            // value given.
            HostDriveFault fault;
            if (!HostParseDriveFault(argv[++i], fault, error)) return HostParse::kError;
            out.driveFaults.push_back(std::move(fault));
            continue;
        }
        // The options that take a plain string share one path: the matching line picks the field
        // to fill, and a pointer still null means no name matched.
        std::string* value = nullptr;
        if (arg == "--disc") value = &out.disc;
        if (arg == "--usb") value = &out.usb;
        if (arg == "--root") value = &out.root;
        if (arg == "--bdj-scripts") value = &out.bdjScripts;
        if (arg == "--wav") value = &out.wav;
        if (arg == "--evidence") value = &out.evidence;
        if (arg == "--net") value = &out.net;
        if (!value) {
            error = "unknown option '" + arg + "'";
            return HostParse::kError;
        }
        // An empty value is refused because an empty string in HostOptions means the option was
        // not given. A value beginning with '-' is accepted, so --wav -q names a file called -q.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = "option '" + arg + "' needs a value";
            return HostParse::kError;
        }
        *value = argv[++i];
    }
    for (; i < argc; ++i) out.commands.emplace_back(argv[i]);

    // Only existence is asked, since a disc may be an image file or a directory tree. --wav,
    // --evidence and --net are not checked here.
    if (!out.disc.empty() && !Exists(out.disc, false)) {
        error = "no disc at '" + out.disc + "'";
        return HostParse::kError;
    }
    if (!out.usb.empty() && !Exists(out.usb, true)) {
        error = "no folder at '" + out.usb + "'";
        return HostParse::kError;
    }
    if (!out.root.empty() && !Exists(out.root, true)) {
        error = "no folder at '" + out.root + "' for --root";
        return HostParse::kError;
    }
    if (!out.bdjScripts.empty() && !Exists(out.bdjScripts, true)) {
        error = "no folder at '" + out.bdjScripts + "' for --bdj-scripts";
        return HostParse::kError;
    }
    // Commands given as arguments are checked before anything starts.
    std::vector<HostCommand> parsed;
    // Run for its verdict and error text; parsed is dropped and out.commands keeps the plain
    // words.
    if (!HostParseCommandWords(out.commands, parsed, error)) return HostParse::kError;
    return HostParse::kRun;
}

// The option list is written out by hand and must be kept in step with HostParseArguments, while
// the faults, commands, settings and formats come from the functions that describe them.
std::string HostUsage(const std::string& program) {
    return "Usage: " + program +
           " [options] [command...]\n"
           "\n"
           "Runs the metanav engine on the real clock: boots it to full power, puts the\n"
           "disc into the virtual drive (or mounts the folder as a USB stick), prints the\n"
           "detected formats and every status event as one line, then runs the commands\n"
           "given after the options, or those read from standard input (one or more per\n"
           "line), and shuts down at their end, at 'quit' or on Ctrl-C.\n"
           "\n"
           "Options:\n"
           "  --disc PATH   disc image (ISO 9660/UDF), CUE sheet, or a disc's directory tree\n"
           "  --usb DIR     folder mounted as the stick in USB port a\n"
           "  --root DIR    folder for the player's fixed paths (default: a temporary folder,\n"
           "                removed at exit)\n"
           "  --bdj-scripts DIR\n"
           "                folder of the BD-J module's object scripts: NNNNN.script for\n"
           "                the object BDMV/BDJO/NNNNN.bdjo (see the README)\n"
           "  --wav FILE    write what the platform's sound plays (an audio CD's samples)\n"
           "                to FILE as a RIFF WAV, its sizes completed at exit\n"
           "  --net IFACE   the network interface for media servers ('dlna on'): the network\n"
           "                status service's interface 0 and the DLNA control point on it\n"
           "  --evidence DIR\n"
           "                write into DIR what every decoder was fed (decoderN-video.m2v,\n"
           "                decoderN-audio.ac3, ...), and at exit its decode: decoderN-audio.wav\n"
           "                and decoderN-video-SSSS.png, the first picture and one a second\n"
           "  --times       while a navigator runs, print a line of play times each second:\n"
           "                the chapter (track), its elapsed and remaining time, the disc's\n"
           "  --drive-faults FAULT\n"
           "                a fault of the virtual drive (repeatable), set once the disc is\n"
           "                in, or FAULT@MS milliseconds later:\n" +
           HostDriveFaultHelp() +
           "  -q, --quiet   hide the engine's log; only the host's lines are printed\n"
           "  -h, --help    this text\n"
           "\n"
           "Commands:\n" +
           HostCommandHelp() +
           "\n"
           "Settings for 'set' and 'get':\n" +
           HostSettingHelp() +
           "\n"
           "Formats for 'start': " +
           HostFormatWords() +
           ", or a number.\n"
           "\n"
           "Exit status: 0 done; 1 the engine failed or a command was wrong; 2 bad arguments.\n"
           "\n"
           "Examples:\n"
           "  " +
           program +
           " --disc build/default/fixtures/dvd.iso formats start dvd wait 2000 quit\n"
           "  " +
           program +
           " --disc build/default/fixtures/cdda.cue --wav cd.wav --times start cdda play await STOPPED 20000 "
           "quit\n"
           "  " +
           program +
           " --disc build/default/fixtures/dvd.iso --drive-faults file=VIDEO_TS/VTS_01_1.VOB@3000 start dvd "
           "play await PLAYING wait 1000 select wait 8000 quit\n";
}
