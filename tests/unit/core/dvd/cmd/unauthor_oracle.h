// dvdunauthor as an oracle: it decompiles a disc's command lists and button
// commands into dvdauthor's language, and a tiny evaluator of that language
// tells what each list must do to the registers and where it must branch.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"

namespace dvdcmd_test {

// One command list as decompiled: where it sits and its statements.
struct DecompiledList {
    std::string where;  // "vmgm fpc", "vmgm pgc 1 pre", "titleset 2 pgc 1 post", "... cell 2", "... button 1"
    u32 titleset = 0;   // 0 the video manager
    u32 pgcn = 0;       // 0 first play
    std::string kind;   // "pre", "post", "cell", "button", "fpc"
    u32 index = 0;      // cell or button number
    std::vector<std::string> statements;
};

inline std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The body's lines, one statement, label or brace each.
inline std::vector<std::string> Statements(const std::string& body) {
    std::vector<std::string> out;
    std::stringstream in(body);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line.back() == ';') line = Trim(line.substr(0, line.size() - 1));
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

inline std::string Between(const std::string& text, size_t from, const std::string& open,
                           const std::string& close, size_t* end) {
    const size_t a = text.find(open, from);
    if (a == std::string::npos) return "";
    const size_t body = text.find('>', a) + 1;
    const size_t b = text.find(close, body);
    *end = b + close.size();
    return text.substr(body, b - body);
}

// Runs dvdunauthor on a disc tree in a folder of its own; every list it
// decompiled, in disc order. A missing program fails the test.
inline std::vector<DecompiledList> Decompile(const std::string& tree, const std::string& workdir) {
    const std::string missing = outside::Missing("dvdunauthor");
    EXPECT_EQ(missing, "");
    if (!missing.empty()) return {};
    std::filesystem::create_directories(workdir);
    int status = 0;
    const std::string said = outside::Run("cd '" + workdir + "' && dvdunauthor '" + tree + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    std::ifstream f(workdir + "/dvdauthor.xml");
    const std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(xml.empty()) << said;

    std::vector<DecompiledList> lists;
    size_t end = 0;
    const std::string fpc = Between(xml, 0, "<fpc", "</fpc>", &end);
    if (!fpc.empty()) lists.push_back({"vmgm fpc", 0, 0, "fpc", 0, Statements(fpc)});
    // Every <pgc> in order; a <titleset> starts a new numbering.
    u32 titleset = 0, pgcn = 0;
    size_t pos = 0;
    while (true) {
        const size_t next_pgc = xml.find("<pgc", pos);
        const size_t next_ts = xml.find("<titleset", pos);
        if (next_pgc == std::string::npos) break;
        if (next_ts != std::string::npos && next_ts < next_pgc) {
            ++titleset;
            pgcn = 0;
            pos = next_ts + 1;
            continue;
        }
        ++pgcn;
        const size_t pgc_end = xml.find("</pgc>", next_pgc);
        const std::string pgc = xml.substr(next_pgc, pgc_end - next_pgc);
        const std::string at = (titleset ? "titleset " + std::to_string(titleset) : std::string("vmgm")) +
                               " pgc " + std::to_string(pgcn);
        for (const char* kind : {"pre", "post"}) {
            const std::string body =
                Between(pgc, 0, std::string("<") + kind + ">", std::string("</") + kind + ">", &end);
            if (!body.empty()) lists.push_back({at + " " + kind, titleset, pgcn, kind, 0, Statements(body)});
        }
        u32 cell = 0, button = 0;
        for (size_t c = pgc.find("<cell"); c != std::string::npos; c = pgc.find("<cell", c + 1)) {
            ++cell;
            const size_t close = pgc.find('>', c);
            if (pgc[close - 1] == '/') continue;
            const std::string body = pgc.substr(close + 1, pgc.find("</cell>", close) - close - 1);
            lists.push_back(
                {at + " cell " + std::to_string(cell), titleset, pgcn, "cell", cell, Statements(body)});
        }
        for (size_t b = pgc.find("<button"); b != std::string::npos; b = pgc.find("<button", b + 1)) {
            if (pgc.compare(b, 8, "<buttons") == 0) continue;
            ++button;
            const size_t close = pgc.find('>', b);
            const std::string body = pgc.substr(close + 1, pgc.find("</button>", close) - close - 1);
            lists.push_back({at + " button " + std::to_string(button), titleset, pgcn, "button", button,
                             Statements(body)});
        }
        pos = pgc_end;
    }
    return lists;
}

// Where a list ends according to its decompiled text.
struct Outcome {
    enum Kind { kNone, kExit, kJumpTitle, kJumpVmgmMenu, kCallVmgmMenu } kind = kNone;
    u32 number = 0;  // title or menu
    u32 resume_cell = 0;
    std::array<u16, 16> gprm{};
};

inline bool Holds(u16 left, const std::string& op, u16 right) {
    if (op == "==" || op == "eq") return left == right;
    if (op == "!=" || op == "ne") return left != right;
    if (op == ">=" || op == "ge") return left >= right;
    if (op == ">" || op == "gt") return left > right;
    if (op == "<=" || op == "le") return left <= right;
    if (op == "<" || op == "lt") return left < right;
    ADD_FAILURE() << "the oracle knows no operator " << op;
    return false;
}

// A value: a number or a GPRM.
inline u16 Value(const std::string& v, const std::array<u16, 16>& gprm) {
    return v[0] == 'g' ? gprm[std::atoi(v.c_str() + 1) & 15] : static_cast<u16>(std::atoi(v.c_str()));
}

// Evaluates the statement forms dvdunauthor writes for the fixture discs
// (assignments, sums, gotos to labels, conditional blocks, jumps, calls,
// exit); an unknown form fails the test, so that a new fixture is noticed.
inline Outcome Evaluate(const std::vector<std::string>& lines, std::array<u16, 16> gprm) {
    Outcome out;
    for (size_t pc = 0, steps = 0; pc < lines.size() && steps < 1000; ++pc, ++steps) {
        std::string s = lines[pc];
        char a[16] = {}, op[4] = {}, b[16] = {}, c[16] = {};
        u32 n = 0, m = 0, g = 0;
        if (s == "}" || s.back() == ':') continue;
        if (std::sscanf(s.c_str(), "if (g%u %3s %15[^)])", &g, op, b) == 3) {
            const bool holds = Holds(gprm[g & 15], op, Value(b, gprm));
            const std::string rest = Trim(s.substr(s.find(')') + 1));
            if (rest == "{") {
                if (!holds)
                    while (pc < lines.size() && lines[pc] != "}") ++pc;
                continue;
            }
            if (!holds) continue;
            s = rest;
        }
        if (std::sscanf(s.c_str(), "goto %15s", a) == 1) {
            for (size_t l = 0; l < lines.size(); ++l)
                if (lines[l] == std::string(a) + ":") pc = l;
            continue;
        }
        if (std::sscanf(s.c_str(), "g%u = %15s + %15s", &g, b, c) == 3) {
            gprm[g & 15] = static_cast<u16>(Value(b, gprm) + Value(c, gprm));
        } else if (std::sscanf(s.c_str(), "g%u += %15s", &g, b) == 2) {
            gprm[g & 15] = static_cast<u16>(gprm[g & 15] + Value(b, gprm));
        } else if (std::sscanf(s.c_str(), "g%u = %15s", &g, b) == 2) {
            gprm[g & 15] = Value(b, gprm);
        } else if (s == "exit") {
            out.kind = Outcome::kExit;
        } else if (std::sscanf(s.c_str(), "jump title %u", &n) == 1) {
            out = {Outcome::kJumpTitle, n};
        } else if (std::sscanf(s.c_str(), "jump vmgm menu %u", &n) == 1) {
            out = {Outcome::kJumpVmgmMenu, n};
        } else if (std::sscanf(s.c_str(), "call vmgm menu %u resume %u", &n, &m) >= 1) {
            out = {Outcome::kCallVmgmMenu, n, m};
        } else {
            ADD_FAILURE() << "the oracle cannot evaluate \"" << s << "\"";
        }
        if (out.kind != Outcome::kNone) break;
    }
    out.gprm = gprm;
    return out;
}

}  // namespace dvdcmd_test
