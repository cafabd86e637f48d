// The TLS library set up for use from many tasks. The library of this build
// keeps its own locks (the callback setters, the lock count and the clean-up
// calls are no-ops there); the calls keep the order the engine relies on, so
// that an older library would get its locks from us.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "decoder/bdvd_crypto.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kSeedBytes = 64;

// Process-wide, as the library's callbacks are.
u32* g_cryptoLocks = nullptr;
u32 g_cryptoLockCount = 0;

}  // namespace

unsigned long cMetaNav_idCryptoCb() { return OS_TaskIdSelf(); }

void cMetaNav_lockCryptoCb(int mode, int n, const char* file, int line) {
    (void)file;
    if (!g_cryptoLocks) {
        AppLog("%s::%s() -- uninitialized crypto mutex array\n", kMetaNavLogPath, "cMetaNav_lockCryptoCb");
        return;
    }
    if (n < 0 || static_cast<u32>(n) >= g_cryptoLockCount) return;
    if (mode & 1)
        (void)OS_SemTakeTrack(g_cryptoLocks[n], OS_WAIT_FOREVER, __FILE__, line);
    else
        OS_SemGive(g_cryptoLocks[n]);
}

u32 cMetaNav::InitCrypto() {
    static constexpr const char* fn = "InitCrypto";
    if (m_CryptoReady || g_cryptoLocks) {
        AppLog("%s::%s() -- called more than once!\n", kMetaNavLogPath, fn);
        return 1;
    }
    u8 seed[kSeedBytes];
    if (bdvd_crypto_rand(seed, kSeedBytes) != 0) {
        AppLog("%s::%s() -- bdvd_crypto_rand failed!\n", kMetaNavLogPath, fn);
        return 1;
    }
    SSL_load_error_strings();
    SSL_library_init();
    RAND_seed(seed, kSeedBytes);
    m_CryptoReady = 1;

    const int count = CRYPTO_num_locks();
    g_cryptoLockCount = count > 0 ? static_cast<u32>(count) : 0;
    g_cryptoLocks = static_cast<u32*>(
        OS_MemAlloc(static_cast<u32>(sizeof(u32)) * (g_cryptoLockCount ? g_cryptoLockCount : 1)));
    if (!g_cryptoLocks) {
        g_cryptoLockCount = 0;
        AppLog("%s::%s() -- Failed creating Sem\n", kMetaNavLogPath, fn);
        return 1;
    }
    for (u32 i = 0; i < g_cryptoLockCount; ++i) g_cryptoLocks[i] = 0;
    for (u32 i = 0; i < g_cryptoLockCount; ++i) {
        g_cryptoLocks[i] = OS_SemBCreateNamed(0, 1, "cMetaNav::InitCrypto");
        if (!g_cryptoLocks[i]) {
            AppLog("%s::%s() -- Failed creating Sem\n", kMetaNavLogPath, fn);
            return 1;
        }
    }
    CRYPTO_set_id_callback(cMetaNav_idCryptoCb);
    CRYPTO_set_locking_callback(cMetaNav_lockCryptoCb);
    return 0;
}

u32 cMetaNav::UninitCrypto() {
    // Only the engine that set the library up takes its locks away: the
    // unwind of a second engine's failed start must leave the first one's.
    if (!m_CryptoReady) return 0;
    CRYPTO_set_id_callback(nullptr);
    CRYPTO_set_locking_callback(nullptr);
    if (g_cryptoLocks) {
        for (u32 i = 0; i < g_cryptoLockCount; ++i)
            if (g_cryptoLocks[i]) OS_SemDelete(g_cryptoLocks[i]);
        OS_MemFree(g_cryptoLocks);
        g_cryptoLocks = nullptr;
        g_cryptoLockCount = 0;
    }
    EVP_cleanup();
    ERR_free_strings();
    m_CryptoReady = 0;
    return 0;
}
