/*
 * Turns a password into a hex text in angle brackets and back, using a 64-byte secret key split
 * into two AES-256 keys. Encryption zero-pads the password to kMaxPasswordLength bytes and runs a
 * CBC pass with the first key. It then swaps the first two 16-byte blocks and runs a second pass
 * with the second key, and decryption undoes these steps in reverse. The decrypted value must be
 * typed text followed only by zeros, which is how a wrong key or damaged text is caught. Both
 * functions return 1 on success and 0 on any failure.
 */
#include "common/password_scramble.h"

#include <algorithm>
#include <array>

#include "common/hex_digits.h"
#include "common/logging.h"
#include "crypto_library.h"
#include "secret_key.h"

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeySize = 32;
// The key holds both AES keys back to back: bytes 0 to 31 and bytes 32 to 63.
static_assert(2 * kKeySize == kSecretKeyBytes);
using Keys = SecretKeys;
using Secret = std::array<unsigned char, kMaxPasswordLength>;

// One CBC pass over the two blocks with a zero IV, no padding.
bool CbcPass(const unsigned char* key, Secret& data, bool encrypt) {
    const CryptoLibrary& crypto = LoadCrypto();
    if (!crypto.Ready()) return false;
    EVP_CIPHER_CTX* context = crypto.newContext();
    if (context == nullptr) return false;
    const unsigned char iv[kBlock] = {};
    int length = 0;
    Secret out{};
    // With padding off, the output length must equal the input length, so a short result counts as
    // a failure too.
    bool ok = crypto.init(context, crypto.aes256cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              crypto.setPadding(context, 0) == 1 &&
              crypto.update(context, out.data(), &length, data.data(),
                            static_cast<int>(data.size())) == 1 &&
              length == static_cast<int>(data.size());
    crypto.freeContext(context);
    // data is replaced only on success, so a failed pass leaves its input unchanged.
    if (ok) data = out;
    return ok;
}

void SwapBlocks(Secret& data) {
    // Swapping between passes makes each output block depend on both input blocks. After the first
    // pass the second block already depends on both, and after the swap it leads the second pass.
    std::swap_ranges(data.begin(), data.begin() + kBlock, data.begin() + kBlock);
}

// A password is typed text: UTF-8 without control characters. Holding
// passwords to that lets a wrong key show: its output is almost never text.
bool IsTypedText(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t extra = 0;
        // Example: "é" is C3 A9, a lead in C2 to DF followed by one continuation byte. C0, C1 and
        // F5 or above are rejected as leads, and a bare continuation byte from 80 to BF falls
        // through to the last test.
        if (lead < 0x20 || lead == 0x7F) return false;
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else if (lead >= 0x80)
            return false;
        // Example: the two bytes E2 82 fail here, since i + 2 = 2 is not below the size of 2.
        if (i + extra >= size && extra > 0) return false;  // a sequence cut short
        for (std::size_t k = 1; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

}  // namespace

int EncryptPassword(const std::string& password, std::string& scrambled) {
    // A password of exactly kMaxPasswordLength bytes leaves no zero byte, and decryption then
    // keeps all of it.
    if (password.size() > kMaxPasswordLength ||
        !IsTypedText(reinterpret_cast<const unsigned char*>(password.data()), password.size()))
        return 0;
    Keys keys;
    if (!LoadOrMakeSecretKey(keys)) return 0;
    Secret data{};
    // The unused tail stays zero from data{}, which DecryptPassword relies on to find the
    // password's end.
    std::copy(password.begin(), password.end(), data.begin());
    if (!CbcPass(keys.data(), data, true)) return 0;
    SwapBlocks(data);
    if (!CbcPass(keys.data() + kKeySize, data, true)) return 0;
    std::string text = "<";
    // Each byte becomes two hex digits, giving 2 + 2 × kMaxPasswordLength characters, the exact
    // size DecryptPassword requires.
    for (unsigned char b : data) AppendHexByte(text, b);
    scrambled = text + ">";
    return 1;
}

int DecryptPassword(const std::string& scrambled, std::string& password) {
    if (scrambled.size() != 2 + 2 * kMaxPasswordLength || scrambled.front() != '<' ||
        scrambled.back() != '>')
        return 0;
    Secret data{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int high = HexDigitValue(scrambled[1 + 2 * i]),
                  low = HexDigitValue(scrambled[2 + 2 * i]);
        if (high < 0 || low < 0) return 0;
        data[i] = static_cast<unsigned char>(high * 16 + low);
    }
    Keys keys;
    const KeyState state = LoadSecretKey(keys);
    // Only a missing key file is logged here; any other state that is not Loaded returns 0 without
    // a message.
    if (state == KeyState::Missing)
        LogError("Secrets: a secret cannot be unscrambled: there is no key file '" +
                 SecretKeyPath() + "' (secrets made with a key that was removed are lost)");
    if (state != KeyState::Loaded) return 0;
    if (!CbcPass(keys.data() + kKeySize, data, false)) return 0;
    SwapBlocks(data);
    if (!CbcPass(keys.data(), data, false)) return 0;
    // A zero-padded text, or a wrong key.
    const auto end = std::find(data.begin(), data.end(), 0);
    if (std::any_of(end, data.end(), [](unsigned char b) { return b != 0; }) ||
        !IsTypedText(data.data(), static_cast<std::size_t>(end - data.begin()))) {
        LogError("Secrets: a secret cannot be unscrambled with the key in '" + SecretKeyPath() +
                 "': it was made with another key, or it is damaged");
        return 0;
    }
    password.assign(data.begin(), end);
    return 1;
}
