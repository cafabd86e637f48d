// The stand-in crypto engine: AES-128-CBC decryption that matches the
// published test vectors, random bytes, and aligned buffers that are counted.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "decoder/bdvd_crypto.h"
#include "recorders/log_capture.h"
#include "periph_platform.h"

namespace {

std::vector<u8> Hex(const char* text) {
    std::vector<u8> out;
    for (std::size_t i = 0; text[i] && text[i + 1]; i += 2)
        out.push_back(static_cast<u8>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

// The CBC-AES128 example of NIST SP 800-38A (F.2.1), first two blocks.
const std::vector<u8> kKey = Hex("2b7e151628aed2a6abf7158809cf4f3c");
const std::vector<u8> kIv = Hex("000102030405060708090a0b0c0d0e0f");
const std::vector<u8> kCipher = Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
const std::vector<u8> kPlain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");

TEST(Crypto, DecryptsAesCbcWithoutTouchingAnOddTail) {
    std::vector<u8> out(kCipher.size());
    ASSERT_EQ(bdvd_crypto_decrypt_aes_cbc_nh(kKey.data(), kCipher.data(), out.data(), 32, kIv.data()),
              bdvd_ok);
    EXPECT_EQ(out, kPlain);

    // Five bytes past the last whole block come through as they were.
    std::vector<u8> in = kCipher;
    for (u8 b : {1, 2, 3, 4, 5}) in.push_back(b);
    out.assign(in.size(), 0);
    LogCapture log;
    ASSERT_EQ(bdvd_crypto_decrypt_aes_cbc_nh(kKey.data(), in.data(), out.data(), 37, kIv.data()), bdvd_ok);
    EXPECT_TRUE(std::equal(kPlain.begin(), kPlain.end(), out.begin()));
    EXPECT_EQ(std::vector<u8>(out.begin() + 32, out.end()), (std::vector<u8>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(log.contains("the last 5 byte(s) are not a whole block"));

    // In place works; a partial overlap and missing arguments are refused.
    in = kCipher;
    ASSERT_EQ(bdvd_crypto_decrypt_aes_cbc_nh(kKey.data(), in.data(), in.data(), 32, kIv.data()), bdvd_ok);
    EXPECT_EQ(in, kPlain);
    std::vector<u8> both(48);
    EXPECT_NE(bdvd_crypto_decrypt_aes_cbc_nh(kKey.data(), both.data(), both.data() + 16, 32, kIv.data()),
              bdvd_ok);
    EXPECT_NE(bdvd_crypto_decrypt_aes_cbc_nh(nullptr, kCipher.data(), out.data(), 32, kIv.data()), bdvd_ok);
    EXPECT_NE(bdvd_crypto_decrypt_aes_cbc_nh(kKey.data(), kCipher.data(), out.data(), 32, nullptr), bdvd_ok);
    EXPECT_TRUE(log.contains("source and destination overlap"));
    EXPECT_EQ(bdvd_crypto_decrypt_aes_cbc_nh(kKey.data(), kCipher.data(), out.data(), 0, kIv.data()),
              bdvd_ok);
}

TEST(Crypto, RandomBytesComeFromOpenSslOrTheTestsSeed) {
    std::array<u8, 64> a{}, b{};
    ASSERT_EQ(bdvd_crypto_rand(a.data(), 64), bdvd_ok);
    ASSERT_EQ(bdvd_crypto_rand(b.data(), 64), bdvd_ok);
    EXPECT_NE(a, b);
    // 61 bytes: the last of the generator's 8-byte words is cut.
    a.fill(0);
    standin::crypto::UseDeterministicRandom(42);
    ASSERT_EQ(bdvd_crypto_rand(a.data(), 61), bdvd_ok);
    standin::crypto::UseDeterministicRandom(42);
    b.fill(0);
    ASSERT_EQ(bdvd_crypto_rand(b.data(), 61), bdvd_ok);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[61], 0);
    EXPECT_NE(bdvd_crypto_rand(nullptr, 4), bdvd_ok);
    standin::crypto::UseSystemRandom();
}

TEST(Crypto, AlignedBuffersAreCountedAndForeignFreesIgnored) {
    const u32 before = standin::crypto::LiveBuffers();
    void* p = nullptr;
    ASSERT_EQ(bdvd_crypto_alloc_aligned(&p, 1000), bdvd_ok);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % standin::crypto::kAlignment, 0u);
    std::memset(p, 0xEE, 1000);
    EXPECT_EQ(standin::crypto::LiveBuffers(), before + 1);
    LogCapture log;
    int stranger = 0;
    bdvd_crypto_alloc_free(&stranger);
    EXPECT_TRUE(log.contains("was not given by bdvd_crypto_alloc_aligned"));
    bdvd_crypto_alloc_free(p);
    bdvd_crypto_alloc_free(p);  // twice: logged, ignored
    bdvd_crypto_alloc_free(nullptr);
    EXPECT_EQ(standin::crypto::LiveBuffers(), before);
    EXPECT_NE(bdvd_crypto_alloc_aligned(&p, 0), bdvd_ok);
    EXPECT_NE(bdvd_crypto_alloc_aligned(nullptr, 16), bdvd_ok);

    // A buffer still held at shut-down is counted as leaked, not freed under its owner.
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    ASSERT_EQ(bdvd_crypto_alloc_aligned(&p, 64), bdvd_ok);
    bdvd_uninit();
    EXPECT_EQ(standin::crypto::LeakedAtUninit(), before + 1);
    bdvd_crypto_alloc_free(p);
}

}  // namespace
