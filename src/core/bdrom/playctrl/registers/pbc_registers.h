// The player register file: 128 player status registers (PSRs) and 4096
// general purpose registers (GPRs), process-wide, with the PSR backup used
// by suspend and resume. The PbcReg layer is for code that holds the
// handle's registerLock (or needs none); the PlayCtrl layer takes it.
#pragma once

#include <cstddef>

#include "os/os_types.h"

inline constexpr u32 kPbcPsrCount = 128;
inline constexpr u32 kPbcGprCount = 4096;
inline constexpr size_t kPbcPsrImageBytes = kPbcPsrCount * 4;  // 512
inline constexpr size_t kPbcGprImageBytes = kPbcGprCount * 4;  // 16,384

void PbcRegInitialize();
int PbcRegGetPSR(u32 n, u32* value);
int PbcRegSetPSR(u32 n, u32 value);
int PbcRegGetGPR(u32 n, u32* value);
int PbcRegSetGPR(u32 n, u32 value);
int PbcRegLoadPSR(const void* buffer, size_t size);
int PbcRegCopyPSR(void* buffer, size_t size);
int PbcRegLoadGPR(const void* buffer, size_t size);
int PbcRegCopyGPR(void* buffer, size_t size);
void PbcRegStoreBackup();
void PbcRegLoadBackup();
void PbcRegResetBackup();
void PbcRegClearGPR();

extern "C" {
int PlayCtrlGetPSR(u32 n, u32* value);
int PlayCtrlSetPSR(u32 n, u32 value);
int PlayCtrlGetGPR(u32 n, u32* value);
int PlayCtrlSetGPR(u32 n, u32 value);
int PlayCtrlLoadAllPSR(const void* buffer, size_t size);
int PlayCtrlCopyAllPSR(void* buffer, size_t size);
int PlayCtrlLoadAllGPR(const void* buffer, size_t size);
int PlayCtrlCopyAllGPR(void* buffer, size_t size);
int PlayCtrlClearAllGPR();
int PlayCtrlStoreBackupPSR();
int PlayCtrlLoadBackupPSR();
int PlayCtrlClearBackupPSR();
int PlayCtrlIsPSRBackupValid();
}
