// The rows behind the host's `set` and `get` words: one per engine setter or
// getter, each with its argument kinds and a function that calls the engine
// and puts its answer into words. Shared by the tables of the facade, the
// audio outputs and the video outputs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host_settings.h"
#include "util/types.h"

// The numbers given after the name, already checked against the row's kinds.
class HostArgs {
public:
    explicit HostArgs(std::span<const i64> values) : values_{values} {}
    size_t size() const { return values_.size(); }
    i64 at(size_t n) const { return n < values_.size() ? values_[n] : 0; }
    u32 u(size_t n) const { return static_cast<u32>(at(n)); }
    i32 i(size_t n) const { return static_cast<i32>(at(n)); }
    u8 b(size_t n) const { return static_cast<u8>(at(n)); }
    u16 h(size_t n) const { return static_cast<u16>(at(n)); }

private:
    std::span<const i64> values_;
};

// What the engine answered: `status` 0 and the value in words, or the
// engine's failure code.
struct HostAnswer {
    u32 status = 0;
    std::string text;
};

using HostSettingRun = HostAnswer (*)(cMetaNav&, const HostArgs&);

struct HostSetting {
    HostVerb verb;
    const char* name;
    // One letter per argument: n 0-15, b 0-255, h 0-65535, w 0-0xFFFFFFFF, i signed 32-bit.
    const char* kinds;
    u8 required;        // the leading arguments that must be given; the rest may be left out
    const char* usage;  // the arguments' names, for the help text
    const char* help;
    HostSettingRun run;
};

constexpr HostSetting HostSet(const char* name, const char* kinds, const char* usage, const char* help,
                              HostSettingRun run) {
    return {HostVerb::kSet, name, kinds, static_cast<u8>(std::string_view(kinds).size()), usage, help, run};
}
constexpr HostSetting HostGet(const char* name, const char* kinds, const char* usage, const char* help,
                              HostSettingRun run) {
    return {HostVerb::kGet, name, kinds, static_cast<u8>(std::string_view(kinds).size()), usage, help, run};
}

// The rows of each group.
std::span<const HostSetting> HostFacadeSettings();
std::span<const HostSetting> HostAudioSettings();
std::span<const HostSetting> HostVideoSettings();

// ---- answers ----
inline HostAnswer HostValue(u64 value) { return {0, std::to_string(value)}; }
inline HostAnswer HostSigned(i64 value) { return {0, std::to_string(value)}; }
// A setter's or filler's status: "ok", or its failure code.
inline HostAnswer HostStatus(u32 status) { return {status, "ok"}; }
// Fields of a record the engine filled, shown only when it succeeded.
inline HostAnswer HostFields(u32 status, std::string fields) { return {status, std::move(fields)}; }
// " name=value" for a record's field.
inline std::string HostField(const char* name, i64 value) {
    return std::string(" ") + name + "=" + std::to_string(value);
}
// Text a navigator wrote into a buffer, up to its first NUL, quoted, with
// anything unprintable escaped so that the answer stays one line.
std::string HostQuoted(const char* text, size_t size);
// Bytes as hexadecimal pairs, without the zeros that trail the last other byte.
std::string HostBytes(const u8* bytes, size_t size);

// Calls a method without arguments and shows the number it returns.
template <auto Method>
HostAnswer HostCallValue(cMetaNav& engine, const HostArgs&) {
    return HostValue((engine.*Method)());
}
// Calls a method without arguments that returns a status.
template <auto Method>
HostAnswer HostCallStatus(cMetaNav& engine, const HostArgs&) {
    return HostStatus((engine.*Method)());
}
// Calls a method with one numeric argument and shows the number it returns.
template <auto Method>
HostAnswer HostCallValueOf(cMetaNav& engine, const HostArgs& args) {
    return HostValue((engine.*Method)(args.at(0)));
}
// Calls a setter with one numeric argument.
template <auto Method>
HostAnswer HostCallSet(cMetaNav& engine, const HostArgs& args) {
    return HostStatus((engine.*Method)(args.at(0)));
}
// Calls a getter that fills one number through its pointer and returns a
// status; the number is shown when it succeeded.
template <class Getter>
struct HostOutOf;
template <class T>
struct HostOutOf<u32 (cMetaNav::*)(T*)> {
    using type = T;
};
template <auto Method>
HostAnswer HostCallOut(cMetaNav& engine, const HostArgs&) {
    typename HostOutOf<decltype(Method)>::type value{};
    const u32 status = (engine.*Method)(&value);
    return HostFields(status, std::to_string(value));
}
