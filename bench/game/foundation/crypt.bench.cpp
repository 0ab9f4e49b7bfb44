// Sealing and opening a 10 KB payload with the envelope cipher, against the
// bare OpenSSL calls (AES-256-CBC, zero vector, PKCS#7, base64 without line
// breaks) on the same bytes.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "game/foundation/net/CryptMan.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/crypto/EnvelopeCipher.h"
#include "game/foundation/state/Settings.h"

namespace {

// Appends whole lines until the size is reached, then cuts to exactly 10,240 bytes. A line is 53
// bytes, so the 194th is cut after 11; the text is only bytes to the ciphers and need not stay
// valid JSON.
std::string payload() {
    std::string text;
    while (text.size() < 10 * 1024) text += "{\"f_id\": \"12345\", \"f_name\": \"卡牌\", \"f_level\": 7},\n";
    text.resize(10 * 1024);
    return text;
}

void BM_EnvelopeSealOpen(benchmark::State& state) {
    const std::string plain = payload();
    // Made once before the loop, so the constructor's work is not part of the measured time.
    EnvelopeCipher cipher("TEST-KEY");
    for (auto _ : state) {
        std::string sealed = cipher.seal(plain);
        auto opened = cipher.open(sealed);
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_EnvelopeSealOpen);

void BM_CryptManEncryptDecrypt(benchmark::State& state) {
    Settings s;
    // No key is passed to CryptMan below, so the shared settings must hold it before the first
    // call. They are left in place when the benchmark ends.
    s.desKey = "TEST-KEY";
    Settings::setShared(s);
    const std::string plain = payload();
    CryptMan* crypt = CryptMan::sharedCryptMan();
    for (auto _ : state) {
        auto opened = crypt->decrypt(crypt->encrypt(plain));
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_CryptManEncryptDecrypt);

void BM_BareOpenSSLSealOpen(benchmark::State& state) {
    const std::string plain = payload();
    const auto key = ztSHA256("TEST-KEY");
    const unsigned char iv[16] = {};
    // PKCS#7 adds 1 to 16 bytes, so 10,240 bytes seal into 10,256. Base64 turns these into 3,419
    // groups of four, 13,676 characters, and the extra byte takes the NUL that EVP_EncodeBlock
    // appends.
    std::vector<unsigned char> cipherBytes(plain.size() + 16);
    std::vector<unsigned char> text((cipherBytes.size() + 2) / 3 * 4 + 1);
    std::vector<unsigned char> decoded(text.size());
    // EVP_DecryptUpdate may need room for its input plus one block: 10,256 + 16 is the plain size
    // + 32.
    std::vector<unsigned char> out(plain.size() + 32);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0, m = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv);
        EVP_EncryptUpdate(ctx, cipherBytes.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, cipherBytes.data() + n, &m);
        const int sealedSize = n + m;
        const int textSize = EVP_EncodeBlock(text.data(), cipherBytes.data(), sealedSize);
        int decodedSize = EVP_DecodeBlock(decoded.data(), text.data(), textSize);
        // EVP_DecodeBlock counts padding as data: 3,419 groups give 10,257 bytes, and the one '='
        // brings that back to 10,256. Without this the input would not be whole 16-byte blocks and
        // the final decrypt step would fail.
        decodedSize -= (text[textSize - 1] == '=') + (text[textSize - 2] == '=');
        // The reset clears the encryption state so that one context serves both directions; making
        // and freeing it is part of the measured time.
        EVP_CIPHER_CTX_reset(ctx);
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv);
        EVP_DecryptUpdate(ctx, out.data(), &n, decoded.data(), decodedSize);
        EVP_DecryptFinal_ex(ctx, out.data() + n, &m);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(n + m);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_BareOpenSSLSealOpen);

}  // namespace
