#include "crypto_library.h"

#include <memory>

namespace {

template <typename Function>
void Bind(const CryptoLibrary& crypto, Function& function, const char* name) {
    function = reinterpret_cast<Function>(crypto.library.Symbol(name));
}

std::unique_ptr<CryptoLibrary> MakeCrypto() {
    auto loaded = std::make_unique<CryptoLibrary>();
    CryptoLibrary& c = *loaded;
    if (!c.library.Load({"libcrypto.so.3", "libcrypto.so"})) return loaded;
    Bind(c, c.newContext, "EVP_CIPHER_CTX_new");
    Bind(c, c.freeContext, "EVP_CIPHER_CTX_free");
    Bind(c, c.init, "EVP_CipherInit_ex");
    Bind(c, c.setPadding, "EVP_CIPHER_CTX_set_padding");
    Bind(c, c.update, "EVP_CipherUpdate");
    Bind(c, c.aes256cbc, "EVP_aes_256_cbc");
    Bind(c, c.randomBytes, "RAND_bytes");
    Bind(c, c.digest, "EVP_Digest");
    Bind(c, c.sha256, "EVP_sha256");
    return loaded;
}

}  // namespace

const CryptoLibrary& LoadCrypto() {
    static const std::unique_ptr<CryptoLibrary> crypto = MakeCrypto();
    return *crypto;
}
