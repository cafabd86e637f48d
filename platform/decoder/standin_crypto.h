// Inspection and control of the stand-in crypto engine, for tests. Not part
// of the platform contract.
//
// Behaviour the engine sees:
// - bdvd_crypto_rand takes OpenSSL's RAND_bytes, or the deterministic source
//   a test chose.
// - bdvd_crypto_alloc_aligned gives zeroed blocks aligned to kAlignment;
//   freeing a pointer it did not give (or twice) is logged and ignored.
//   bdvd_uninit frees nothing: blocks still live then are counted as leaked.
// - bdvd_crypto_decrypt_aes_cbc_nh decrypts whole 16-byte blocks with
//   AES-128-CBC and removes no padding; a last part shorter than a block is
//   copied unchanged (logged). Source and destination may be the same
//   buffer, but not overlap otherwise.
#pragma once

#include "decoder/bdvd_crypto.h"

namespace standin::crypto {

constexpr u32 kAlignment = 64;

// The same bytes for the same seed on every run; UseSystemRandom goes back to OpenSSL.
void UseDeterministicRandom(u64 seed);
void UseSystemRandom();

u32 LiveBuffers();
u32 LeakedAtUninit();  // live at the last bdvd_uninit

}  // namespace standin::crypto
