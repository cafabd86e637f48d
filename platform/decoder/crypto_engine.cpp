// The stand-in crypto engine over OpenSSL's libcrypto.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "decoder/bdvd_crypto.h"
#include "decoder/periph_log.h"
#include "decoder/standin_crypto.h"
#include "decoder/standin_modules.h"

namespace standin::crypto {
namespace {

// Provides random bytes, aligned buffers and unpadded AES-128-CBC decryption through extern "C"
// calls that log their failures. One mutex-guarded State holds the random mode, the seed and the
// set of buffers handed out. Allocation adds an address to that set, freeing must find it there,
// and shut-down counts what remains. Decryption uses none of this state.
constexpr std::size_t kAesBlock = 16;
// EVP takes int lengths: longer inputs go in pieces (whole blocks, so the
// chain carries on from one piece to the next).
constexpr std::size_t kPiece = std::size_t{1} << 30;

struct State {
    std::mutex m;
    bool deterministic = false;
    u64 seed = 0;
    std::set<const void*> live;
    u32 leaked = 0;
};

// Made on first use and never deleted, so a call that arrives while static objects are being
// destroyed still finds a valid mutex and set.
State& S() {
    static auto* s = new State;
    return *s;
}

// Counts the buffers but does not free them: their addresses stay in the set, so one given back
// after shut-down is still recognised. The count is copied out so that logging happens without the
// mutex.
void Uninit() {
    State& s = S();
    u32 live = 0;
    {
        std::lock_guard lk(s.m);
        live = static_cast<u32>(s.live.size());
        s.leaked = live;
    }
    if (live) PeriphLog("standin_crypto: %u aligned buffer(s) still live at shut-down", live);
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"crypto", 82, nullptr, Uninit});
    return true;
}();

// splitmix64: a small generator whose output depends on the seed alone.
u64 Next(u64& state) {
    u64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Equal addresses do not count as overlap, since decrypting in place is allowed; only a shifted
// overlap is refused. With n = 32, addresses 100 and 116 overlap, while 100 and 132 merely touch.
bool Overlap(const u8* a, const u8* b, std::size_t n) {
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    return x != y && x < y + n && y < x + n;
}

}  // namespace

void UseDeterministicRandom(u64 seed) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.deterministic = true;
    s.seed = seed;
}

void UseSystemRandom() {
    State& s = S();
    std::lock_guard lk(s.m);
    s.deterministic = false;
}

u32 LiveBuffers() {
    State& s = S();
    std::lock_guard lk(s.m);
    return static_cast<u32>(s.live.size());
}

u32 LeakedAtUninit() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.leaked;
}

}  // namespace standin::crypto

using namespace standin;
using namespace standin::crypto;

extern "C" bdvd_result bdvd_crypto_rand(u8* buffer, u32 size) {
    if (size == 0) return bdvd_ok;
    if (!buffer) {
        PeriphLog("bdvd_crypto_rand: null buffer");
        return bdvd_err_failed;
    }
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (s.deterministic) {
            // Each step yields 8 bytes and moves the stored seed on, so the next call continues
            // the sequence. A size of 12 takes two steps and drops 4 bytes of the second, so two
            // calls for 4 bytes do not match one call for 8.
            for (u32 i = 0; i < size; i += 8) {
                const u64 v = Next(s.seed);
                std::memcpy(buffer + i, &v, std::min<u32>(8, size - i));
            }
            return bdvd_ok;
        }
    }
    // RAND_bytes takes an int, so a larger size is refused before the cast.
    if (size > static_cast<u32>(INT32_MAX) || RAND_bytes(buffer, static_cast<int>(size)) != 1) {
        PeriphLog("bdvd_crypto_rand: RAND_bytes failed");
        return bdvd_err_failed;
    }
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_crypto_alloc_aligned(void** pointer, u32 size) {
    if (!pointer || size == 0) {
        PeriphLog("bdvd_crypto_alloc_aligned: %s", pointer ? "size 0" : "null pointer");
        return bdvd_err_failed;
    }
    // aligned_alloc wants a multiple of the alignment, so 1 byte becomes kAlignment bytes.
    // Widening to size_t first keeps the addition from wrapping at 32 bits.
    const std::size_t rounded = (std::size_t{size} + kAlignment - 1) / kAlignment * kAlignment;
    void* p = std::aligned_alloc(kAlignment, rounded);
    if (!p) {
        PeriphLog("bdvd_crypto_alloc_aligned: no memory for %u bytes", size);
        return bdvd_err_failed;
    }
    std::memset(p, 0, rounded);
    State& s = S();
    {
        std::lock_guard lk(s.m);
        s.live.insert(p);
    }
    *pointer = p;
    return bdvd_ok;
}

extern "C" void bdvd_crypto_alloc_free(void* pointer) {
    if (!pointer) return;
    State& s = S();
    bool known = false;
    {
        std::lock_guard lk(s.m);
        // The address leaves the set before the memory is freed. The other way round, another
        // thread could be given the same address and have its new entry erased here.
        known = s.live.erase(pointer) == 1;
    }
    if (!known) {
        PeriphLog(
            "bdvd_crypto_alloc_free: %p was not given by bdvd_crypto_alloc_aligned (or is freed already)",
            pointer);
        return;
    }
    std::free(pointer);
}

extern "C" bdvd_result bdvd_crypto_decrypt_aes_cbc_nh(const u8 key[16], const u8* source, u8* destination,
                                                      u32 length, const u8 iv[16]) {
    if (length == 0) return bdvd_ok;
    if (!key || !source || !destination || !iv) {
        PeriphLog("bdvd_crypto_decrypt_aes_cbc_nh: null argument");
        return bdvd_err_failed;
    }
    if (Overlap(source, destination, length)) {
        PeriphLog("bdvd_crypto_decrypt_aes_cbc_nh: source and destination overlap");
        return bdvd_err_failed;
    }
    // A length of 40 gives 32 here and a tail of 8. Below 16 it gives 0, and the input is only
    // copied.
    const std::size_t whole = length / kAesBlock * kAesBlock;
    bool ok = true;
    if (whole > 0) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        // A null context makes ok false, which skips the loop and the final call;
        // EVP_CIPHER_CTX_free accepts null.
        ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) == 1 &&
             EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
        for (std::size_t at = 0; ok && at < whole; at += kPiece) {
            const int n = static_cast<int>(std::min(kPiece, whole - at));
            int out = 0;
            ok = EVP_DecryptUpdate(ctx, destination + at, &out, source + at, n) == 1 && out == n;
        }
        int tail = 0;
        u8 none[kAesBlock];
        ok = ok && EVP_DecryptFinal_ex(ctx, none, &tail) == 1 && tail == 0;
        EVP_CIPHER_CTX_free(ctx);
    }
    if (!ok) {
        PeriphLog("bdvd_crypto_decrypt_aes_cbc_nh: decryption failed");
        return bdvd_err_failed;
    }
    if (whole < length) {
        // An odd tail is not a cipher block; it is handed on as it came.
        if (destination != source) std::memmove(destination + whole, source + whole, length - whole);
        PeriphLog(
            "bdvd_crypto_decrypt_aes_cbc_nh: the last %u byte(s) are not a whole block: copied unchanged",
            static_cast<unsigned>(length - whole));
    }
    return bdvd_ok;
}
