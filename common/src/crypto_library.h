#pragma once
// The parts of libcrypto the scrambled secrets use, loaded on first use:
// most runs never need it, and binding its thousands of symbols would slow
// every program's start.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/dynamic_library.h"

struct CryptoLibrary {
    decltype(&EVP_CIPHER_CTX_new) newContext = nullptr;
    decltype(&EVP_CIPHER_CTX_free) freeContext = nullptr;
    decltype(&EVP_CipherInit_ex) init = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
    decltype(&EVP_CipherUpdate) update = nullptr;
    decltype(&EVP_aes_256_cbc) aes256cbc = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;

    explicit CryptoLibrary(const platform::DynamicLibrary& library);

    bool Ready() const {
        return newContext && freeContext && init && setPadding && update && aes256cbc &&
               randomBytes && digest && sha256;
    }
};

// The one instance, loaded at the first call; check Ready().
const CryptoLibrary& LoadCrypto();
