/*
 * Binds the cipher, random and digest functions by name from the library opened under either
 * libcrypto name. The binding happens once, through a function-local static whose initialization
 * the language makes thread-safe. Ready() is true only when every lookup gave a non-null pointer.
 */
#include "crypto_library.h"

CryptoLibrary::CryptoLibrary(const platform::DynamicLibrary& library)
    : newContext(library.Function<decltype(newContext)>("EVP_CIPHER_CTX_new")),
      freeContext(library.Function<decltype(freeContext)>("EVP_CIPHER_CTX_free")),
      init(library.Function<decltype(init)>("EVP_CipherInit_ex")),
      setPadding(library.Function<decltype(setPadding)>("EVP_CIPHER_CTX_set_padding")),
      update(library.Function<decltype(update)>("EVP_CipherUpdate")),
      aes256cbc(library.Function<decltype(aes256cbc)>("EVP_aes_256_cbc")),
      randomBytes(library.Function<decltype(randomBytes)>("RAND_bytes")),
      digest(library.Function<decltype(digest)>("EVP_Digest")),
      sha256(library.Function<decltype(sha256)>("EVP_sha256")) {}

const CryptoLibrary& LoadCrypto() {
    static const CryptoLibrary crypto(
        platform::OptionalLibrary({"libcrypto.so.3", "libcrypto.so"}));
    return crypto;
}
