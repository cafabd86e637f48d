/*
 * Takes the engine from its initial state to full power by giving the power commands in a fixed
 * order and waiting for the event that ends each toggle. An engine that has already left state 0
 * skips the first half and must be in state 4. Each failure names its step on the error output,
 * while a requested stop during a wait returns false silently.
 */
#include "host_boot.h"

#include <chrono>

#include "core/metanav/engine/metanav.h"
#include "host_events.h"
#include "host_names.h"
#include "host_output.h"
#include "power/power_control.h"

namespace {
constexpr std::chrono::seconds kStepTimeout{30};

bool Await(size_t mark, u32 type, const std::function<bool()>& stop) {
    return HostAwaitEvent(
        mark, [&](const HostEvent& e) { return e.type == type; }, kStepTimeout, stop);
}

bool Fail(const char* step) {
    HostError(std::string("boot: ") + step);
    return false;
}
}  // namespace

bool HostBootToFullPower(cMetaNav& engine, const std::function<bool()>& stop) {
    if (engine.m_PowerState.load() == 0) {
        (void)engine.BootupToFullPower(1);
        // Taken before the toggle, so an event that arrives before the wait begins still counts.
        size_t mark = HostEventMark();
        if (engine.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0) != 0)
            return Fail("the power toggle was refused");
        // A wait cut short by `stop` is no failure and prints nothing.
        if (!Await(mark, 27, stop))
            return stop() ? false : Fail("no power-off event after the first power toggle");
        // Standby waits on the power device until the box wakes: the timer wakes it at once.
        standin::powerdev::Wake(POWER_EVENT_TIMER);
        if (engine.CommandHandler(ZEBU_COMMAND_DARK, 0) != 0) return Fail("dark was refused");
        if (engine.CommandHandler(ZEBU_COMMAND_STANDBY, 0) != 0) return Fail("standby was refused");
    }
    if (engine.m_PowerState.load() != 4)
        return Fail(("the engine is not drowsy after standby but " +
                     HostDescribePowerState(engine.m_PowerState.load()))
                        .c_str());
    // A new mark keeps events of the first toggle out of this wait.
    const size_t mark = HostEventMark();
    if (engine.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0) != 0)
        return Fail("the power-up toggle was refused");
    if (!Await(mark, 26, stop)) return stop() ? false : Fail("no powered-up event");
    HostPrint("host power " + HostDescribePowerState(engine.m_PowerState.load()));
    return true;
}
