/*
 * Defines the five cell sequencing functions at global scope, where the task's calls link to them,
 * and has each add one to a count kept by name under a lock, since the task calls them while the
 * test asks.
 */
#include "cell_doubles.h"

#include <atomic>
#include <map>
#include <mutex>

#include "core/dvd/pgc/pgc_play.h"

namespace cell_doubles {
namespace {

std::mutex gLock;
std::map<std::string, u32> gCalls;

}  // namespace

std::atomic<void (*)()> gSendHook{nullptr};

void Note(const char* name) {
    std::lock_guard lock(gLock);
    ++gCalls[name];
}

u32 Calls(const std::string& name) {
    std::lock_guard lock(gLock);
    // Looks the name up without operator[], which would add an entry for a function that was not
    // called.
    const auto it = gCalls.find(name);
    return it == gCalls.end() ? 0 : it->second;
}
void Clear() {
    std::lock_guard lock(gLock);
    gCalls.clear();
}
void OnSendCellAddress(void (*hook)()) { gSendHook = hook; }

}  // namespace cell_doubles

void abort_drive_reset_channel() { cell_doubles::Note("abort_drive_reset_channel"); }
int play_ni() {
    cell_doubles::Note("play_ni");
    return 0;
}
void send_cell_address(u32) {
    cell_doubles::Note("send_cell_address");
    // Loaded once, so the null check and the call use the same pointer even if the test changes
    // the hook in between.
    if (auto hook = cell_doubles::gSendHook.load()) hook();
}
void disc_error_handle() { cell_doubles::Note("disc_error_handle"); }
int last_vobu_reached() {
    cell_doubles::Note("last_vobu_reached");
    return 0;
}
