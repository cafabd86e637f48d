/*
 * Restarting the player: what a target would do with `system("reboot -f")`
 * (a watchdog that finds the player stuck, an update that needs a restart)
 * goes to the host through one hook instead, so that no test or host run ever
 * restarts the machine it runs on.
 */
#ifndef METANAV_SYS_REBOOT_H
#define METANAV_SYS_REBOOT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The command the target would run is handed over as text ("reboot -f").
 * The hook's result is the caller's, like the result of system(): 0 when the
 * restart was started. */
typedef int (*SYS_REBOOT_HOOK)(const char* command, void* context);

/* Replaces the hook; null puts the default back, which logs the request and
 * refuses it with -1. Returns only once every run of a replaced hook that
 * another thread had already begun has returned, so the caller may free the
 * old hook's context right after (a hook that never returns holds it for
 * good). Called from inside a hook, on the thread running it, it replaces the
 * hook and waits for no run at all: a run on another thread might itself be
 * waiting for this one. SysReboot calls that begin after the replacement run
 * the new hook. */
void SysSetRebootHook(SYS_REBOOT_HOOK hook, void* context);

/* Asks for the restart through the hook; -1 for a null command. */
int SysReboot(const char* command);

#ifdef __cplusplus
}
#endif

#endif
