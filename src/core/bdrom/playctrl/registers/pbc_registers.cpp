// The PbcReg layer: the process-wide PSR and GPR files with their initial
// values and the PSR backup. No locking here; callers that read, compute and
// write back hold the handle's registerLock around the whole sequence.
#include "core/bdrom/playctrl/registers/pbc_registers.h"

#include <array>

#include "core/bdrom/playctrl/registers/pbc_register_file.h"
#include "util/log.h"

namespace {

PbcPsrFile g_psr;
PbcGprFile g_gpr;

struct PsrValue {
    u8 psr;
    u32 value;
};
// Registers not listed keep their value: the capability, language, country
// and parental registers belong to the configuration and must survive a
// re-creation of the engine.
constexpr std::array<PsrValue, 15> kPsrInitial{{{0, 1},
                                                {1, 0xFF},
                                                {2, 0x0FFF0FFF},
                                                {3, 1},
                                                {4, 0xFFFF},
                                                {5, 0xFFFF},
                                                {6, 0},
                                                {7, 0},
                                                {8, 0},
                                                {9, 0},
                                                {10, 0xFFFF},
                                                {11, 0},
                                                {12, 0xFF},
                                                {14, 0xFFFF},
                                                {22, 0}}};

// Each register saved on suspend, where it is saved and what the empty
// backup holds. PSR 41 lies inside the backup range but has no live twin.
struct PsrBackupPair {
    u8 live;
    u8 backup;
    u32 reset;
};
constexpr std::array<PsrBackupPair, 9> kPsrBackup{{{4, 36, 0xFFFF},
                                                   {5, 37, 0xFFFF},
                                                   {6, 38, 0},
                                                   {7, 39, 0},
                                                   {8, 40, 0},
                                                   {10, 42, 0xFFFF},
                                                   {11, 43, 0},
                                                   {12, 44, 0xFF},
                                                   {22, 45, 0}}};

template <u32 N>
int GetRegister(const PbcRegisterFile<N>& file, u32 n, u32* value, const char* fn) {
    if (!file.valid(n)) {
        AppLog("%s: invalid register number!\n", fn);
        return -1;
    }
    if (!value) {
        AppLog("%s: NULL pointer!\n", fn);
        return -2;
    }
    *value = file.get(n);
    return 0;
}

template <u32 N>
int SetRegister(PbcRegisterFile<N>& file, u32 n, u32 value, const char* fn) {
    if (!file.valid(n)) {
        AppLog("%s: invalid register number!\n", fn);
        return -1;
    }
    file.set(n, value);
    return 0;
}

template <u32 N>
int LoadImage(PbcRegisterFile<N>& file, const void* buffer, size_t size, const char* fn) {
    const int result = PbcRegCheckImage(buffer, size, PbcRegisterFile<N>::kImageBytes, fn);
    if (result == 0) file.load(buffer);
    return result;
}

template <u32 N>
int CopyImage(const PbcRegisterFile<N>& file, void* buffer, size_t size, const char* fn) {
    const int result = PbcRegCheckImage(buffer, size, PbcRegisterFile<N>::kImageBytes, fn);
    if (result == 0) file.copy(buffer);
    return result;
}

}  // namespace

void PbcRegInitialize() {
    for (const PsrValue& row : kPsrInitial) g_psr.set(row.psr, row.value);
    PbcRegResetBackup();
    g_gpr.clear();
}

int PbcRegGetPSR(u32 n, u32* value) { return GetRegister(g_psr, n, value, "PbcRegGetPSR"); }
int PbcRegSetPSR(u32 n, u32 value) { return SetRegister(g_psr, n, value, "PbcRegSetPSR"); }
int PbcRegGetGPR(u32 n, u32* value) { return GetRegister(g_gpr, n, value, "PbcRegGetGPR"); }
int PbcRegSetGPR(u32 n, u32 value) { return SetRegister(g_gpr, n, value, "PbcRegSetGPR"); }

int PbcRegLoadPSR(const void* buffer, size_t size) { return LoadImage(g_psr, buffer, size, "PbcRegLoadPSR"); }
int PbcRegCopyPSR(void* buffer, size_t size) { return CopyImage(g_psr, buffer, size, "PbcRegCopyPSR"); }
int PbcRegLoadGPR(const void* buffer, size_t size) { return LoadImage(g_gpr, buffer, size, "PbcRegLoadGPR"); }
int PbcRegCopyGPR(void* buffer, size_t size) { return CopyImage(g_gpr, buffer, size, "PbcRegCopyGPR"); }

void PbcRegStoreBackup() {
    for (const PsrBackupPair& pair : kPsrBackup) g_psr.set(pair.backup, g_psr.get(pair.live));
}

void PbcRegLoadBackup() {
    for (const PsrBackupPair& pair : kPsrBackup) g_psr.set(pair.live, g_psr.get(pair.backup));
    PbcRegResetBackup();
}

void PbcRegResetBackup() {
    for (const PsrBackupPair& pair : kPsrBackup) g_psr.set(pair.backup, pair.reset);
}

void PbcRegClearGPR() { g_gpr.clear(); }
