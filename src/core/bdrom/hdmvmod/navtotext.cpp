// NavToText: one navigation command as one diagnostic line on standard
// output, with the current values of the registers it names. Its wording is
// the listing's own, not the command names of the handler table.
#include "core/bdrom/hdmvmod/navtotext.h"

#include <cstdio>

#include "core/bdrom/hdmvmod/navcmd.h"
#include "core/bdrom/hdmvmod/navtotext_line.h"
#include "util/log.h"

namespace {

using navtotext::Line;

// Register values are read as the handlers read them (NavCmdGetRegisterValue):
// a read that fails logs its line before the command's line is printed, and
// shows as 0.

u32 Bits(u32 word, u32 high, u32 low) { return word >> low & ((2u << (high - low)) - 1); }

// The error line of an operand-count error is all that is printed.
int OperandCountError(const char* line) {
    // Printed at once, while the text gathered in the Line so far is dropped: the -1 travels up
    // through NavToText, which returns before it prints that text.
    std::puts(line);
    return -1;
}

// Only a wrong operand count in the play group returns -1. Unknown options and subgroups put a
// marker into the line and return 0, so the command still gets its line.
int ListBranch(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    const u32 option = navcmd::BranchOption(c.opcode);
    const u32 count = navcmd::OperandCount(c.opcode);
    switch (navcmd::SubGroup(c.opcode)) {
        case 0:
            if (option == 0)
                line.Add("NOP ");
            else if (option == 1)
                line.Add("GoTo Cmd ID %u ", c.destination);
            else if (option == 2)
                line.Add("Break ");
            else
                line.Add("(Invalid Goto Subgroup) ");
            return 0;
        case 1: {
            // These strings serve as formats, each with a single %u for the destination. An entry
            // added here needs the same shape, and the `option < 4` test must grow with the table.
            static const char* const kJumps[] = {"Jump Obj %u ", "Jump Title %u ", "Call Obj %u ",
                                                 "Call Title %u "};
            if (option < 4) {
                // The number shown is the operand word itself; no register is read for it.
                line.Add(kJumps[option], c.destination);
            } else if (option == 4) {
                line.Add("Resume ");
            } else {
                std::puts("invalid BranchOption");
                line.Add("invalid BranchOption ");
            }
            return 0;
        }
        case 2:
            line.Add("Play ");
            switch (option) {
                case 0:
                    // The count is checked per option because the formats differ in how many
                    // operands they print: one for a plain play or a link, two for a start at a
                    // playitem or mark. Terminate prints none and has no check.
                    if (count != 1) return OperandCountError("error bad opcount in branch play playlist cmd");
                    // The number is padded to five digits, so playlist 7 shows as 00007.mpls.
                    line.Add("Play Playlist %05u.mpls ", c.destination);
                    break;
                case 1:
                    if (count != 2)
                        return OperandCountError("error bad opcount in branch play playlist at playitem");
                    line.Add("Play Playlist %05u.mpls at Playitem %u ", c.destination, c.source);
                    break;
                case 2:
                    if (count != 2)
                        return OperandCountError("error bad opcount in branch play playlist at playmark");
                    line.Add("Play Playlist %05u.mpls at Playmark %u ", c.destination, c.source);
                    break;
                case 3:
                    line.Add("Terminate Playlist ");
                    break;
                case 4:
                    if (count != 1) return OperandCountError("error bad opcount in branch link PI");
                    line.Add("Link Playitem %u ", c.destination);
                    break;
                case 5:
                    if (count != 1) return OperandCountError("error bad opcount in branch link Mark");
                    line.Add("Link Mark %u ", c.destination);
                    break;
                // An unknown option adds nothing, so the line ends after "BRANCH Play ".
                default:
                    break;
            }
            return 0;
        default:
            std::puts("invalid subgroup of branch");
            line.Add("(invalid subgroup) ");
            return 0;
    }
}

// A compare operand: an immediate in hexadecimal, a register with its value.
void AddCompareOperand(u32 operand, bool immediate, Line& line) {
    // An immediate needs no register access. The other form goes through NavCmdGetRegisterValue
    // with the whole operand, because that function works out the bank and number for itself.
    if (immediate) {
        line.Add("Immediate Value 0x%x ", operand);
        return;
    }
    const bool psr = navcmd::NamesPsr(operand);
    const u32 n = navcmd::RegisterNumber(operand);
    // Both formats take the same two arguments in the same order, so either can be chosen here.
    line.Add(psr ? "PSR Reg %u (%u) " : "GPR Reg %u (%u) ", n, NavCmdGetRegisterValue(operand));
}

// The count is tested before the option, so a command wrong in both ways prints only the count
// error. The relation is placed between the operands, giving for example "Immediate Value 0x5 ==
// Immediate Value 0x5 ".
int ListCompare(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    if (navcmd::OperandCount(c.opcode) != 2) return OperandCountError("error on compare, not two operands");
    static const char* const kRelations[] = {
        nullptr, "Bitwise Compare ", "== ", "!= ", ">= ", "> ", "<= ", "< "};
    const u32 option = navcmd::CompareOption(c.opcode);
    // Guards the table lookup below: entry 0 is null and must not reach %s, and 7 is the last
    // index. The operands are left out when the relation is unknown.
    if (option == 0 || option > 7) {
        std::puts("invalid compare option");
        line.Add("Invalid Compare Option ");
        return 0;
    }
    AddCompareOperand(c.destination, navcmd::DstImmediate(c.opcode), line);
    line.Add("%s", kRelations[option]);
    AddCompareOperand(c.source, navcmd::SrcImmediate(c.opcode), line);
    return 0;
}

// `side` labels the register form only; an immediate is printed without it.
void AddSetOperand(u32 operand, bool immediate, const char* side, Line& line) {
    if (immediate) {
        line.Add("Immediate Value 0x%x ", operand);
        return;
    }
    const bool psr = navcmd::NamesPsr(operand);
    const u32 n = navcmd::RegisterNumber(operand);
    line.Add("%s %s Reg: %u (%u) ", side, psr ? "PSR" : "GPR", n, NavCmdGetRegisterValue(operand));
}

void ListSet(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    static const char* const kMnemonics[] = {
        nullptr,        "Move ",          "Swap ",          "Add ",         "Sub ",        "Multiply ",
        "Divide ",      "Modulo ",        "Random Number ", "Bitwise And ", "Bitwise OR ", "Bitwise XOR ",
        "Bitwise Set ", "Bitwise Clear ", "Shift Left ",    "Shift Right ",
    };
    const u32 option = navcmd::SetOption(c.opcode);
    // Entry 0 of the table is null and 15 is its last index. Unlike ListCompare, an unknown option
    // does not end the listing: the operands still follow the marker.
    if (option == 0 || option > 15) {
        std::printf("invalid set command option %u\n", option);
        line.Add("Invalid Set Command Option ");
    } else {
        line.Add("%s", kMnemonics[option]);
    }
    const u32 count = navcmd::OperandCount(c.opcode);
    // With a count of 0, or of 3 and more, no operand is shown and no error is raised.
    if (count == 1 || count == 2) AddSetOperand(c.destination, navcmd::DstImmediate(c.opcode), "Dest", line);
    if (count == 2) AddSetOperand(c.source, navcmd::SrcImmediate(c.opcode), "Src", line);
}

// `bit` must be 0 to 31, as a larger shift of a 32-bit word is undefined.
const char* Flag(u32 word, u32 bit, const char* set, const char* clear) {
    return (word >> bit & 1) ? set : clear;
}

void ListSetStream(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    // A wrong count is reported on a line of its own and the listing goes on, so both operand
    // words are decoded whatever the count says.
    if (navcmd::OperandCount(c.opcode) != 2) std::puts("invalid number of operands for Set Stream");
    const u32 d = c.destination, s = c.source;
    line.Add("%s", Flag(d, 31, "Audio_flag, ", "no Audio_flag "));
    line.Add("%s", Flag(d, 15, "PG_textST, ", "no PG_textST, "));
    line.Add("%s", Flag(d, 14, "disp_s_flag, ", "no disp_s_flag, "));
    // One immediate flag governs both destination fields, so audio and subtitle are either both
    // numbers or both registers. They are listed even when their flags are clear.
    if (navcmd::DstImmediate(c.opcode)) {
        // For a destination of 0x80030005, bits 23-16 give 3 here and bits 11-0 give 5 below; bit
        // 31 is the audio flag shown earlier.
        line.Add("Primary Audio Stm %u, ", Bits(d, 23, 16));
        line.Add("PG TextST Stream Num %u, ", Bits(d, 11, 0));
    } else {
        // The register form is wider than the immediate: twelve bits, 27-16, against eight. The
        // field is cut out first so that the flag bits of the word do not reach the register
        // lookup.
        const u32 audio = Bits(d, 27, 16);
        line.Add("GPR Num Pri Aud Stm %u (Curval=%u), ", audio, NavCmdGetRegisterValue(audio));
        const u32 subtitle = Bits(d, 11, 0);
        line.Add("GPR Num PGTextST Stm %u (Curval=%u), ", subtitle, NavCmdGetRegisterValue(subtitle));
    }
    line.Add("%s", Flag(s, 31, "IG_flag, ", "no IG_flag "));
    line.Add("%s", Flag(s, 15, "angle_flag, ", "no angle_flag "));
    if (navcmd::SrcImmediate(c.opcode))
        line.Add("Angle Number %u ", Bits(s, 7, 0));
    else
        line.Add("GPR Number %u ", Bits(s, 11, 0));
}

// Each side is decoded by its own immediate flag: 16 bits for a number, 12 bits for a register.
// Registers are shown by number alone, without being read. A wrong count is reported but does not
// stop the listing.
void ListSetNvTimer(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    if (navcmd::OperandCount(c.opcode) != 2) std::puts("set NV Timer error, needs two operands");
    if (navcmd::DstImmediate(c.opcode))
        line.Add("MObj ID %u, ", Bits(c.destination, 15, 0));
    else
        line.Add("GPR Num %u, ", Bits(c.destination, 11, 0));
    if (navcmd::SrcImmediate(c.opcode))
        line.Add("Timer Value %u ", Bits(c.source, 15, 0));
    else
        line.Add("GPR Num Timer Value %u ", Bits(c.source, 11, 0));
}

// The destination holds the button and the source the page, each with its own immediate flag. A
// source of 0xC0000002 in immediate form shows both source flags set and page 2. Of the two
// register forms, only the page's is shown with its current value.
void ListSetButtonPage(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    const u32 d = c.destination, s = c.source;
    line.Add("%s", Flag(d, 31, "Btn_flag, ", "no Btn_flag, "));
    if (navcmd::DstImmediate(c.opcode))
        line.Add("Selected Button ID: %u ", Bits(d, 15, 0));
    else
        line.Add("GPR # Selected BTN ID %u, ", Bits(d, 11, 0));
    line.Add("%s", Flag(s, 31, "Page_flag, ", "no Page_flag, "));
    line.Add("%s", Flag(s, 30, "Eff_off, ", "no Eff_off, "));
    if (navcmd::SrcImmediate(c.opcode)) {
        line.Add("PageID: %u ", Bits(s, 7, 0));
    } else {
        const u32 n = Bits(s, 11, 0);
        line.Add("GPR for Page ID: %u (%u) ", n, NavCmdGetRegisterValue(n));
    }
}

// `enable` matters only in the register form. There the enable listing prints bits 11-8 and 7-0
// separately and reads nothing, while the disable listing takes bits 11-0 as one register number
// and reads it.
void ListButton(const tagMVOBJ_NAV_COMMAND& c, bool enable, Line& line) {
    const u32 d = c.destination;
    if (navcmd::DstImmediate(c.opcode)) {
        line.Add("ButtonID %u ", Bits(d, 15, 0));
    } else if (enable) {
        line.Add("GPR #:%u GPR # BTN ID %u, ", Bits(d, 11, 8), Bits(d, 7, 0));
    } else {
        const u32 n = Bits(d, 11, 0);
        line.Add("GPR # BTN ID %u (%u), ", n, NavCmdGetRegisterValue(n));
    }
}

void ListSetSystem(const tagMVOBJ_NAV_COMMAND& c, Line& line) {
    static const char* const kNames[] = {
        nullptr,
        "Stream ",
        "NV Timer ",
        "ButtonPage ",
        "Enable Button ",
        "Disable Button ",
        "Set Secondary Stream ",
        "Popup Menu Off ",
        "Still On ",
        "Still Off ",
        "Reserved Cmd 10 ",
        "Reserved Cmd 11 ",
    };
    const u32 option = navcmd::SetOption(c.opcode);
    // Keeps the lookup inside the table and away from its null entry 0. A new name has to be added
    // together with a higher limit here.
    if (option == 0 || option > 11) {
        std::puts("Invalid set system group");
        line.Add("Invalid Set System Group ");
        return;
    }
    line.Add("%s", kNames[option]);
    switch (option) {
        case 1:
            ListSetStream(c, line);
            break;
        case 2:
            ListSetNvTimer(c, line);
            break;
        case 3:
            ListSetButtonPage(c, line);
            break;
        case 4:
            ListButton(c, true, line);
            break;
        case 5:
            ListButton(c, false, line);
            break;
        default:
            break;  // the others show their name only
    }
}

}  // namespace

// The text is collected in one Line and printed at the end, while complaints about bad fields go
// out at once and so appear before it. The result is -1 for a null pointer or a count error that
// stops the listing, and 0 otherwise, even when the line contains an invalid marker.
int NavToText(tagMVOBJ_NAV_COMMAND* cmd) {
    if (!cmd) {
        AppLog("NavToText: NULL pointer!\n");
        return -1;
    }
    const tagMVOBJ_NAV_COMMAND& c = *cmd;
    Line line;
    switch (navcmd::Group(c.opcode)) {
        case 0:
            line.Add("BRANCH ");
            // Leaving here skips the final puts, so the error line already printed stands alone.
            if (ListBranch(c, line) != 0) return -1;
            break;
        case 1:
            line.Add("COMPARE ");
            if (ListCompare(c, line) != 0) return -1;
            break;
        case 2:
            line.Add("SET ");
            switch (navcmd::SubGroup(c.opcode)) {
                case 0:
                    ListSet(c, line);
                    break;
                case 1:
                    ListSetSystem(c, line);
                    break;
                default:
                    // No newline is written, so the text from the Line follows on the same output
                    // line: "invalid Set Subgroup SET ".
                    std::printf("invalid Set Subgroup ");
                    break;
            }
            break;
        default:
            // Nothing has been added to the Line in this case; the puts below supplies the newline
            // that this message lacks.
            std::printf("invalid command group given ");
            break;
    }
    std::puts(line.Text());
    return 0;
}
