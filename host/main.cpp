// metanav-host: the reference host. It does on a terminal what a set-top
// host does: brings the engine up on the real clock, boots it to full power,
// puts the disc or USB folder of the command line in, reports the formats,
// and passes the commands of its arguments or standard input to the engine.
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bdj/bdj_control.h"
#include "core/metanav/engine/metanav.h"
#include "decoder/standin_evidence.h"
#include "decoder/standin_tsan_suppressions.h"
#include "host_boot.h"
#include "host_commands.h"
#include "host_events.h"
#include "host_faults.h"
#include "host_input.h"
#include "host_media.h"
#include "host_media_evidence.h"
#include "host_names.h"
#include "host_options.h"
#include "host_output.h"
#include "host_platform.h"
#include "host_update.h"
#include "host_wav.h"
#include "os/os.h"
#include "power/power_control.h"
#include "streaming/filereader/scanner.h"
#include "usrapi/usrapi.h"

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;
volatile std::sig_atomic_t g_terminated = 0;
std::atomic<bool> g_down{false};
sem_t g_terminateSem;

// How long a SIGTERM leaves the shutdown before the process ends without it:
// whatever the engine waits on, the host is gone within a second.
constexpr std::chrono::milliseconds kTerminateGrace{900};

void OnSignal(int signal) {
    g_stopRequested = 1;
    if (signal == SIGTERM) {
        g_terminated = 1;
        (void)sem_post(&g_terminateSem);  // async-signal-safe, unlike a condition variable
    }
}

bool StopRequested() { return g_stopRequested != 0; }

// Waits for a SIGTERM, then gives the ordinary shutdown its grace and ends
// the process should it not be done by then (a start held by a stuck task,
// a drive read that does not come back).
void TerminateWatch() {
    while (sem_wait(&g_terminateSem) != 0) {
    }
    const auto until = std::chrono::steady_clock::now() + kTerminateGrace;
    while (!g_down.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (g_down.load()) return;
    static const char kLine[] = "host terminated: the shutdown did not end within a second, exiting\n";
    (void)!write(STDOUT_FILENO, kLine, sizeof kLine - 1);
    _exit(1);
}

void InstallSignals() {
    sem_init(&g_terminateSem, 0, 0);
    std::thread(&TerminateWatch).detach();
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns. A second Ctrl-C ends the
    // process the ordinary way, should the shutdown itself hang.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Output into a closed pipe (`| head`) must not end the process before the engine is down.
    signal(SIGPIPE, SIG_IGN);
}

constexpr std::chrono::seconds kDetectTimeout{60};

// Waits for the formats event of each medium put in, then prints them.
void ReportFormats(HostSession& session, size_t mark) {
    for (u32 medium : {static_cast<u32>(MEDIUM_DISC), session.usbMedium}) {
        if (medium == MEDIUM_NONE || (medium == MEDIUM_DISC && !session.disc)) continue;
        const bool came = HostAwaitEvent(
            mark, [&](const HostEvent& e) { return e.type == 14 && e.p2 == medium; }, kDetectTimeout,
            &StopRequested);
        if (!came && !StopRequested())
            HostError("no formats reported for the " + HostDescribeMedium(medium) + " within 60 s");
    }
    if (!StopRequested()) HostPrintFormats(session);
}

// Runs commands until their end, quit or a shutdown request; false when one failed.
bool RunCommands(const std::vector<HostCommand>& commands, HostSession& session, bool& quit) {
    bool ok = true;
    for (const auto& c : commands) {
        if (StopRequested()) break;
        HostPrint("command " + c.text);
        const HostResult r = HostRunCommand(c, session);
        if (r == HostResult::kQuit) {
            quit = true;
            break;
        }
        ok = ok && r == HostResult::kDone;
    }
    return ok;
}

bool RunStandardInput(HostSession& session) {
    bool ok = true;
    bool quit = false;
    std::string line;
    while (!quit && HostReadLine(line, &StopRequested)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<HostCommand> commands;
        std::string error;
        if (!HostParseCommandWords(words, commands, error)) {
            HostError(error);
            ok = false;
            continue;
        }
        ok = RunCommands(commands, session, quit) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = "metanav-host";
    HostOptions options;
    std::string error;
    switch (HostParseArguments(argc, argv, options, error)) {
        case HostParse::kHelp:
            std::fputs(HostUsage(program).c_str(), stdout);
            return 0;
        case HostParse::kError:
            HostError(error);
            std::fprintf(stderr, "Try '%s --help'.\n", program.c_str());
            return 2;
        case HostParse::kRun:
            break;
    }

    InstallSignals();
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("metanav-host");
    HostSetQuiet(options.quiet);

    HostPlatform platform;
    if (!platform.Prepare(options.root, error)) {
        HostError(error);
        return 1;
    }
    // The update's keys and the installed firmware are there before the box boots.
    if (!options.updateKeys.empty() && !HostLoadUpdateKeys(options.updateKeys, error)) {
        HostError(error);
        return 1;
    }
    if (!options.firmware.empty() && !HostInstallFirmware(options.firmware, error)) {
        HostError(error);
        return 1;
    }
    HostSetFirmwareInfo();
    // The BD-J module's objects are configured before any disc can load one.
    if (!options.bdjScripts.empty() && !standin::bdj::LoadScriptFolder(options.bdjScripts, error)) {
        HostError(error);
        return 1;
    }
    // A disc given on the command line is in the drive when the box boots.
    if (!options.disc.empty() && !platform.InsertDisc(options.disc, error)) {
        HostError(error);
        return 1;
    }
    // Faults "at start" are in place before the engine first reads the disc.
    HostDriveFaults faults;
    if (!faults.Start(options.driveFaults, error)) {
        HostError(error);
        return 1;
    }
    // Tapped before the engine comes up, so the file holds every sample played.
    HostWav wav;
    if (!options.wav.empty() && !wav.Open(options.wav, error)) {
        HostError(error);
        return 1;
    }
    // On before the engine selects its first stream: the files hold all it fed.
    if (!options.evidence.empty() &&
        !standin::evidence::Start({options.evidence, /*decode=*/true, /*picture_every_seconds=*/1})) {
        HostError("cannot record evidence into '" + options.evidence + "'");
        return 1;
    }
    cds::Scanner::Create();
    if (UsrInitialize() != 0 || UsrRegisterCallback(&HostStatusCallback, nullptr) != 0) {
        HostError("cannot set up the status events");
        standin::evidence::Stop();
        cds::Scanner::Destroy();
        return 1;
    }

    int status = 0;
    // The media library scans with the scanner made above and goes before it.
    if (!options.net.empty()) HostUseNetwork(options.net);
    auto* library = new HostLibrary();
    auto* engine = new cMetaNav();
    HostPush push;
    if (engine->Initialize(tag_METANAV_INIT_STRUCT{0}) != 0) {
        HostError("the engine failed to initialise (see its log above)");
        status = 1;
    } else {
        HostPrint("host engine up, platform root " + platform.root());
        HostSession session;
        session.engine = engine;
        session.library = library;
        session.push = &push;
        session.disc = !options.disc.empty();
        session.stop = &StopRequested;
        session.position.PrintTimes(options.times);
        session.position.OnMediaItem([&session](cMetaNav& nav, u32 item) {
            const std::vector<std::string>& uris = session.playlistUris;
            HostPrintMediaItem(nav, item, item <= uris.size() ? uris[item - 1] : std::string(), session.library);
            session.evidence.ItemSeen(item);
        });
        session.evidence.Use(options.evidence);
        const size_t bootMark = HostEventMark();
        if (!HostBootToFullPower(*engine, &StopRequested)) {
            if (!StopRequested()) status = 1;
        } else {
            if (!options.usb.empty()) {
                if (platform.MountUsb(options.usb, error))
                    session.usbMedium = MEDIUM_USB_A;
                else {
                    HostError(error);
                    status = 1;
                }
            }
            if (status == 0) {
                ReportFormats(session, bootMark);
                bool ok = true;
                if (!options.commands.empty()) {
                    std::vector<HostCommand> commands;
                    bool quit = false;
                    ok = HostParseCommandWords(options.commands, commands, error) &&
                         RunCommands(commands, session, quit);
                } else {
                    ok = RunStandardInput(session);
                }
                if (!ok) status = 1;
            }
        }
        // The file navigators walk the session's playlist: they stop before it goes.
        if (session.playlist) (void)engine->StopNav();
    }

    faults.Stop();
    HostPrint(g_terminated      ? "host terminated, shutting down"
              : StopRequested() ? "host interrupted, shutting down"
                                : "host shutting down");
    // A terminated host has not done what it was asked.
    if (g_terminated) status = 1;
    // A standby in progress holds the command task: wake the box so the engine can stop.
    if (standin::powerdev::StandbyWaiting()) standin::powerdev::Wake(POWER_EVENT_TIMER);
    // A push still playing ends before the engine goes.
    if (push.active()) (void)push.Stop(*engine);
    delete engine;
    // The engine's sounds are closed: nothing more reaches the file.
    if (!options.wav.empty()) {
        if (wav.Close(error))
            HostPrint("host wav " + options.wav);
        else {
            HostError(error);
            status = 1;
        }
    }
    // The engine's decoders are closed: the files are whole.
    if (!options.evidence.empty()) {
        standin::evidence::Stop();
        HostRemoveEmptyEvidenceParts(options.evidence);
        for (const std::string& file : standin::evidence::Files()) HostPrint("host evidence " + file);
    }
    (void)UsrUninitialize();
    delete library;
    cds::Scanner::Destroy();
    platform.Release();
    HostPrint("host down");
    g_down.store(true);
    return status;
}
