#pragma once
// The key file of the scrambled secrets: "secret.key" in the user's
// configuration directory, the 64 key bytes and their SHA-256 (files made
// before the check was added hold the 64 bytes alone).
//
// Like ssh with a private key, a key is used only when nobody else could
// have read or planted it: the folder writable by its owner only, the file
// the user's own, not a link, readable by the owner only. A key of the wrong
// size or with a check that does not match is damaged and never replaced:
// secrets made with it would be lost. Every refusal says why in the error log.
#include <array>
#include <cstddef>
#include <string>

inline constexpr std::size_t kSecretKeyBytes = 64;
using SecretKeys = std::array<unsigned char, kSecretKeyBytes>;

enum class KeyState { Loaded, Missing, Refused };

std::string SecretKeyPath();
// Loaded, Missing (no file: nothing logged), or Refused (logged).
KeyState LoadSecretKey(SecretKeys& keys);
// The key, made first when there is no file at all. False (logged) when it
// is refused or cannot be made.
bool LoadOrMakeSecretKey(SecretKeys& keys);
