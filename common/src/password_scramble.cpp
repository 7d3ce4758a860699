#include "common/password_scramble.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include "common/hex_digits.h"
#include "platform/atomic_file.h"
#include "platform/dynamic_library.h"
#include "platform/paths.h"

namespace {

// The cipher library is loaded on first use: most runs never need it, and
// binding its thousands of symbols would slow every program's start.
struct Crypto {
    decltype(&EVP_CIPHER_CTX_new) newContext = nullptr;
    decltype(&EVP_CIPHER_CTX_free) freeContext = nullptr;
    decltype(&EVP_CipherInit_ex) init = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
    decltype(&EVP_CipherUpdate) update = nullptr;
    decltype(&EVP_aes_256_cbc) aes256cbc = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;

    explicit Crypto(const platform::DynamicLibrary& library)
        : newContext(library.Function<decltype(newContext)>("EVP_CIPHER_CTX_new")),
          freeContext(library.Function<decltype(freeContext)>("EVP_CIPHER_CTX_free")),
          init(library.Function<decltype(init)>("EVP_CipherInit_ex")),
          setPadding(library.Function<decltype(setPadding)>("EVP_CIPHER_CTX_set_padding")),
          update(library.Function<decltype(update)>("EVP_CipherUpdate")),
          aes256cbc(library.Function<decltype(aes256cbc)>("EVP_aes_256_cbc")),
          randomBytes(library.Function<decltype(randomBytes)>("RAND_bytes")) {}

    bool Ready() const {
        return newContext && freeContext && init && setPadding && update && aes256cbc && randomBytes;
    }
};

const Crypto& LoadCrypto() {
    static const Crypto crypto(platform::OptionalLibrary({"libcrypto.so.3", "libcrypto.so"}));
    return crypto;
}

constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeySize = 32;
using Keys = std::array<unsigned char, 2 * kKeySize>;
using Secret = std::array<unsigned char, kMaxPasswordLength>;

std::string KeyPath() { return platform::UserConfigDirectory() + "/secret.key"; }

bool LoadKeys(Keys& keys) {
    std::string bytes;
    if (platform::ReadWholeFile(KeyPath(), bytes) != 0 || bytes.size() != keys.size()) return false;
    std::copy(bytes.begin(), bytes.end(), keys.begin());
    return true;
}

// Makes the key file once: a finished file is linked into place, which fails
// for a process that lost the race to another; that one reads the winner's.
bool LoadOrMakeKeys(Keys& keys) {
    if (LoadKeys(keys)) return true;
    if (platform::MakeDirectories(platform::UserConfigDirectory(), 0700) != 0) return false;
    Keys fresh;
    const Crypto& crypto = LoadCrypto();
    if (!crypto.Ready() || crypto.randomBytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return false;
    const std::string temp = KeyPath() + ".new." + std::to_string(::getpid());
    if (platform::ReplaceFileAtomically(temp, std::string(fresh.begin(), fresh.end()), 0600) != 0) return false;
    const bool linked = ::link(temp.c_str(), KeyPath().c_str()) == 0;  // fails if another made it first
    ::unlink(temp.c_str());
    if (!linked && errno != EEXIST) return false;
    return LoadKeys(keys);
}

// One CBC pass over the two blocks with a zero IV, no padding.
bool CbcPass(const unsigned char* key, Secret& data, bool encrypt) {
    const Crypto& crypto = LoadCrypto();
    if (!crypto.Ready()) return false;
    EVP_CIPHER_CTX* context = crypto.newContext();
    if (context == nullptr) return false;
    const unsigned char iv[kBlock] = {};
    int length = 0;
    Secret out {};
    bool ok = crypto.init(context, crypto.aes256cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              crypto.setPadding(context, 0) == 1 &&
              crypto.update(context, out.data(), &length, data.data(), static_cast<int>(data.size())) == 1 &&
              length == static_cast<int>(data.size());
    crypto.freeContext(context);
    if (ok) data = out;
    return ok;
}

void SwapBlocks(Secret& data) { std::swap_ranges(data.begin(), data.begin() + kBlock, data.begin() + kBlock); }

// A password is typed text: UTF-8 without control characters. Holding
// passwords to that lets a wrong key show: its output is almost never text.
bool IsTypedText(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t extra = 0;
        if (lead < 0x20 || lead == 0x7F) return false;
        if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
        else if (lead >= 0x80) return false;
        if (i + extra >= size && extra > 0) return false;  // a sequence cut short
        for (std::size_t k = 1; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

}  // namespace

int EncryptPassword(const std::string& password, std::string& scrambled) {
    if (password.size() > kMaxPasswordLength ||
        !IsTypedText(reinterpret_cast<const unsigned char*>(password.data()), password.size()))
        return 0;
    Keys keys;
    if (!LoadOrMakeKeys(keys)) return 0;
    Secret data {};
    std::copy(password.begin(), password.end(), data.begin());
    if (!CbcPass(keys.data(), data, true)) return 0;
    SwapBlocks(data);
    if (!CbcPass(keys.data() + kKeySize, data, true)) return 0;
    std::string text = "<";
    for (unsigned char b : data) AppendHexByte(text, b);
    scrambled = text + ">";
    return 1;
}

int DecryptPassword(const std::string& scrambled, std::string& password) {
    if (scrambled.size() != 2 + 2 * kMaxPasswordLength || scrambled.front() != '<' || scrambled.back() != '>')
        return 0;
    Secret data {};
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int high = HexDigitValue(scrambled[1 + 2 * i]), low = HexDigitValue(scrambled[2 + 2 * i]);
        if (high < 0 || low < 0) return 0;
        data[i] = static_cast<unsigned char>(high * 16 + low);
    }
    Keys keys;
    if (!LoadKeys(keys)) return 0;
    if (!CbcPass(keys.data() + kKeySize, data, false)) return 0;
    SwapBlocks(data);
    if (!CbcPass(keys.data(), data, false)) return 0;
    // A zero-padded text, or a wrong key.
    const auto end = std::find(data.begin(), data.end(), 0);
    if (std::any_of(end, data.end(), [](unsigned char b) { return b != 0; })) return 0;
    if (!IsTypedText(data.data(), static_cast<std::size_t>(end - data.begin()))) return 0;
    password.assign(data.begin(), end);
    return 1;
}
