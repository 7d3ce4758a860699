#pragma once
// Secrets stored in macro lines and schedules: a password of at most 32 bytes
// becomes "<" + 64 upper-case hex digits + ">" and back.
//
// The 32 bytes are the zero-padded password enciphered with AES-256 in two
// CBC passes (the second over the blocks in reverse order, with its own key),
// so that every byte of the text depends on every byte of the password. The
// two keys are 64 random bytes in "secret.key" in the user's configuration
// directory (mode 0600), made at the first EncryptPassword when there is no
// key file at all; a key that others could have read or planted, or that is
// damaged, is refused and never remade (see secret_key.h). Every failure
// other than a bad argument says why in the error log.
//
// What it protects against: someone who reads a macro or schedule file but
// not the user's configuration directory. What it does not: anyone who can
// read the key file (the user, root, a backup of the home directory); equal
// passwords give equal texts; a text moved to another account or machine does
// not decrypt there: DecryptPassword fails rather than answering junk, since
// a wrong key's output is neither zero-padded nor text (it could pass by
// chance about once in 10^9 times).
#include <string>

// False (and `scrambled` unchanged) for a password longer than 32 bytes or
// one that is not typed text (UTF-8 without control characters), or when the
// key cannot be made.
int EncryptPassword(const std::string& password, std::string& scrambled);
// False (and `password` unchanged) for a text that is not exactly "<", 64 hex
// digits, ">", when there is no key, or when the key does not fit the text.
int DecryptPassword(const std::string& scrambled, std::string& password);

inline constexpr std::size_t kMaxPasswordLength = 32;
