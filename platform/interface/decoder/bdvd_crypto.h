/* Decoder chip platform crypto engine: random bytes, buffers the engine can
 * reach, AES-CBC decryption. */
#ifndef METANAV_DECODER_BDVD_CRYPTO_H
#define METANAV_DECODER_BDVD_CRYPTO_H

#include "decoder/bdvd.h"

#ifdef __cplusplus
extern "C" {
#endif

bdvd_result bdvd_crypto_rand(u8* buffer, u32 size);

/* A buffer suited to the crypto engine; its address goes to *pointer. The two
 * are also handed to the flashing service as its allocator. */
bdvd_result bdvd_crypto_alloc_aligned(void** pointer, u32 size);
void bdvd_crypto_alloc_free(void* pointer);

/* AES-128-CBC decryption of length bytes into destination; source and
 * destination do not overlap. */
bdvd_result bdvd_crypto_decrypt_aes_cbc_nh(const u8 key[16], const u8* source, u8* destination, u32 length,
                                           const u8 iv[16]);

#ifdef __cplusplus
}
#endif

#endif
