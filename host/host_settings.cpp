/*
 * Turns typed words into calls on the engine and prints the answers, driven by one table joined
 * from three groups of rows. HostParseSetting finds a row and checks the numbers after its name;
 * the resulting call holds the row's index, which HostRunSetting uses to run it later. The block
 * of all plain getters and the help text walk the same table. The PIN check stands apart and asks
 * the engine directly.
 */
#include "host_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/metanav/engine/metanav.h"
#include "host_names.h"
#include "host_output.h"
#include "host_setting_table.h"

namespace {

const std::vector<HostSetting>& Rows() {
    // Built on first use and unchanged after that, which keeps the row index in a HostSettingCall
    // valid between parsing and running.
    static const std::vector<HostSetting> rows = [] {
        std::vector<HostSetting> all;
        for (auto group : {HostFacadeSettings(), HostAudioSettings(), HostVideoSettings()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return rows;
}

const char* VerbWord(HostVerb verb) { return verb == HostVerb::kSet ? "set" : "get"; }

struct Range {
    i64 low, high;
};
// The inclusive limits for one letter of `kinds`; 'w' and any letter not listed fall to the full
// unsigned 32-bit range.
Range RangeOf(char kind) {
    switch (kind) {
        case 'n':
            return {0, 0xF};
        case 'b':
            return {0, 0xFF};
        case 'h':
            return {0, 0xFFFF};
        case 'i':
            return {INT32_MIN, INT32_MAX};
        default:
            return {0, 0xFFFFFFFF};
    }
}

// The status decides, not the text: HostStatus puts "ok" into the answer even for a failure code,
// and that text must not be shown then.
std::string Line(const HostSetting& row, const HostAnswer& answer) {
    return std::string(row.name) + ": " +
           (answer.status ? "failed (" + std::to_string(answer.status) + ")" : answer.text);
}

// HostArgs is a view of `numbers`, so the vector has to live until the row's function returns.
HostAnswer Run(const HostSetting& row, const std::vector<i64>& numbers, cMetaNav& engine) {
    return row.run(engine, HostArgs(numbers));
}

}  // namespace

// A line feed becomes \x0a, and a quote or backslash gets a backslash in front. The scan ends at
// `size` if no NUL comes first.
std::string HostQuoted(const char* text, size_t size) {
    std::string out = "\"";
    for (size_t i = 0; i < size && text[i] != '\0'; ++i) {
        // isprint is undefined for negative values other than EOF, which a plain char above 0x7F
        // could be.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (std::isprint(c)) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned{c});
            out += escape;
        }
    }
    return out + "\"";
}

// The bytes 12 00 34 00 00 give "120034": inner zeros stay. Empty or all-zero input gives "00", so
// there is something to show.
std::string HostBytes(const u8* bytes, size_t size) {
    while (size > 0 && bytes[size - 1] == 0) --size;
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", unsigned{bytes[i]});
        out += pair;
    }
    return out.empty() ? "00" : out;
}

// On failure `at` may already have moved past the name and some numbers, so only `error` is of use
// to the caller then.
bool HostParseSetting(HostVerb verb, const std::vector<std::string>& words, size_t& at, HostSettingCall& out,
                      std::string& error) {
    const std::string word = VerbWord(verb);
    if (at + 1 >= words.size()) {
        error = word + ": needs a setting name (try help)";
        return false;
    }
    const std::string& name = words[at + 1];
    const auto& rows = Rows();
    auto named = [&](HostVerb v) {
        return std::ranges::find_if(rows,
                                    [&](const HostSetting& r) { return r.verb == v && name == r.name; });
    };
    const auto row = named(verb);
    if (row == rows.end()) {
        // A name that exists under the other verb gets a message saying so, instead of being
        // called unknown.
        const HostVerb other = verb == HostVerb::kSet ? HostVerb::kGet : HostVerb::kSet;
        error = named(other) != rows.end()
                    ? word + ": '" + name + "' can only be used with " + VerbWord(other)
                    : word + ": unknown setting '" + name + "' (try help)";
        return false;
    }
    ++at;
    out = HostSettingCall{static_cast<int>(row - rows.begin()), {}};
    const std::string what = word + " " + name;
    const std::string_view kinds = row->kinds;
    // Looks at the following word without taking it; empty at the end of the words or when the
    // word is not a number.
    auto next = [&]() -> std::optional<i64> {
        return at + 1 < words.size() ? HostInteger(words[at + 1]) : std::nullopt;
    };
    // Stops at the first word that is not a number and leaves it in place. Once enough numbers are
    // in, that word is no error here but the caller's to read.
    while (out.numbers.size() < kinds.size()) {
        const auto value = next();
        if (!value) break;
        const Range range = RangeOf(kinds[out.numbers.size()]);
        if (*value < range.low || *value > range.high) {
            error = what + ": " + words[at + 1] + " is out of range (" + std::to_string(range.low) + " to " +
                    std::to_string(range.high) + ")";
            return false;
        }
        out.numbers.push_back(*value);
        ++at;
    }
    // `required` may be smaller than the number of kinds; rows made by HostSet and HostGet demand
    // every argument.
    if (out.numbers.size() < row->required) {
        error = what + ": needs " + row->usage;
        if (at + 1 < words.size()) error += " ('" + words[at + 1] + "' is not a number)";
        return false;
    }
    // One number too many is refused here, since the caller would otherwise meet it as a stray
    // word.
    if (next()) {
        error = what + (kinds.empty() ? std::string(": takes no numbers")
                                      : ": takes only " + std::string(row->usage));
        return false;
    }
    return true;
}

bool HostRunSetting(const HostSettingCall& call, cMetaNav& engine) {
    const auto& rows = Rows();
    // A call that was never parsed still has row -1 and fails here without printing.
    if (call.row < 0 || static_cast<size_t>(call.row) >= rows.size()) return false;
    const HostSetting& row = rows[static_cast<size_t>(call.row)];
    const HostAnswer answer = Run(row, call.numbers, engine);
    HostPrint(Line(row, answer));
    return answer.status == 0;
}

void HostPrintSettings(cMetaNav& engine) {
    // Asked for first and printed as one text, so that the engine's own lines
    // come before the block rather than inside it.
    std::string block = "settings";
    // The test is on `kinds`, so a getter whose arguments are all optional is left out as well.
    for (const auto& row : Rows())
        if (row.verb == HostVerb::kGet && row.kinds[0] == '\0')
            block += "\n" + Line(row, Run(row, {}, engine));
    HostPrint(block);
}

// The PIN query cannot say that it failed (it answers what the navigator
// left, 0 when nothing): a PIN is compared only for a directory that a
// running navigator reports locked, so a failure never reads as a match.
bool HostPinCheck(cMetaNav& engine, u8 directory, u32 pin) {
    if (!engine.m_MediaNav.load()) {
        HostPrint("pin: failed (no navigator)");
        return false;
    }
    // Any answer but 1 counts as not locked, and no PIN is asked for.
    if (engine.IsDirectoryLocked(directory) != 1) {
        HostPrint("pin: failed (directory not locked)");
        return false;
    }
    // True reports that a comparison took place, even when the PIN did not match; the result is in
    // the printed line alone.
    HostPrint(engine.GetDirectoryPIN(directory) == pin ? "pin: match" : "pin: no match");
    return true;
}

std::string HostSettingHelp() {
    std::string text;
    for (const auto& row : Rows()) {
        std::string call = std::string(VerbWord(row.verb)) + " " + row.name;
        if (row.usage[0] != '\0') call += std::string(" ") + row.usage;
        // Shorter calls are padded so the help texts line up; a call of 40 characters or more is
        // kept whole and pushes its own text to the right.
        if (call.size() < 40) call.resize(40, ' ');
        text += "  " + call + " " + row.help + "\n";
    }
    return text;
}
