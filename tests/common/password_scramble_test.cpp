/*
 * Tests EncryptPassword and DecryptPassword, each test inside its own isolated settings folder. A
 * password becomes '<', 64 upper-case hex digits and '>', and it decrypts only with the secret.key
 * file that made it. The first encryption creates that file with owner-only permissions, and
 * processes racing to create it end up sharing one. Decryption never creates a key. Missing,
 * foreign, unsafe or damaged keys make both calls fail, leave their outputs untouched and write a
 * reason to the configured error log.
 */
#include "common/password_scramble.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "common/profile.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"

TEST(PasswordScramble, RoundTripsInTheTextForm) {
    testsupport::IsolatedSettings settings;
    // The cases are the empty password, an ordinary one, the 32-byte longest accepted and a
    // multi-byte UTF-8 password with spaces.
    for (const std::string& password :
         {std::string(""), std::string("secret"), std::string(32, 'x'),
          std::string("p\xC3\xA4ss w\xE2\x82\xAC rd")}) {
        std::string scrambled;
        ASSERT_TRUE(EncryptPassword(password, scrambled)) << password;
        // Every password, even the empty one, gives exactly 64 hex digits, so the text's length
        // never varies with the password's.
        EXPECT_TRUE(std::regex_match(scrambled, std::regex("<[0-9A-F]{64}>"))) << scrambled;
        if (!password.empty()) {
            EXPECT_EQ(scrambled.find(password), std::string::npos);
        }
        // back starts non-empty so that decrypting the empty password must actually overwrite it.
        std::string back = "old";
        ASSERT_TRUE(DecryptPassword(scrambled, back));
        EXPECT_EQ(back, password);
    }
    const auto keyFile = settings.UserDirectory() + "/secret.key";
    // Masking with perms::all drops the file-type bits, leaving exactly owner read and write, mode
    // 0600.
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PasswordScramble, RefusesWhatItCannotHold) {
    testsupport::IsolatedSettings settings;
    std::string scrambled = "unchanged";
    // 33 bytes is one past the 32 that round-trip above.
    EXPECT_FALSE(EncryptPassword(std::string(33, 'x'), scrambled));
    // An embedded NUL, a control character and invalid or truncated UTF-8 are refused too.
    EXPECT_FALSE(EncryptPassword(std::string("a\0b", 3), scrambled));
    EXPECT_FALSE(EncryptPassword("tab\there", scrambled));
    EXPECT_FALSE(EncryptPassword("\xFF\xFE", scrambled));      // not UTF-8
    EXPECT_FALSE(EncryptPassword("cut \xE2\x82", scrambled));  // a character cut short
    EXPECT_EQ(scrambled, "unchanged");
}

TEST(PasswordScramble, DecryptAcceptsOnlyTheTextForm) {
    testsupport::IsolatedSettings settings;
    std::string good;
    ASSERT_TRUE(EncryptPassword("pw", good));
    // Each text breaks one rule of the form: empty, no brackets, no leading '<', an extra '>',
    // square brackets, a non-hex digit, and a last character that is not '>'.
    const std::string bad[] = {"",
                               "pw",
                               good.substr(1),
                               good + ">",
                               "[" + good.substr(1, 64) + "]",
                               "<" + std::string(63, 'A') + "G>",
                               good.substr(0, 65) + "x"};
    for (const auto& text : bad) {
        std::string password = "unchanged";
        EXPECT_FALSE(DecryptPassword(text, password)) << text;
        EXPECT_EQ(password, "unchanged");
    }
    // Lower-case hex still decrypts, so the digits are read without regard to case even though
    // encryption writes upper case.
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string password;
    EXPECT_TRUE(DecryptPassword(lower, password));
    EXPECT_EQ(password, "pw");
}

TEST(PasswordScramble, AnotherKeyDoesNotDecrypt) {
    std::vector<std::string> texts;
    {
        testsupport::IsolatedSettings first;
        for (const char* password : {"short", "a password of exactly 32 bytes!!", ""}) {
            std::string scrambled;
            ASSERT_TRUE(EncryptPassword(password, scrambled));
            texts.push_back(scrambled);
        }
    }
    testsupport::IsolatedSettings second;
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", second.Dir().File("error.log")));
    std::string password = "unchanged";
    EXPECT_FALSE(DecryptPassword(texts[0], password));  // no key here at all
    std::string other;
    // This makes a fresh key in the second folder, and that key must still not open texts made
    // under the first.
    ASSERT_TRUE(EncryptPassword("makes a key", other));
    for (const auto& text : texts)
        EXPECT_FALSE(DecryptPassword(text, password)) << text;  // a different key
    EXPECT_EQ(password, "unchanged");
}

TEST(PasswordScramble, ProcessesRacingToMakeTheKeyShareOne) {
    testsupport::IsolatedSettings settings;
    std::vector<pid_t> children;
    // Four forked processes encrypt at once where no key exists yet; every text decrypting
    // afterwards shows they all used one key.
    for (int i = 0; i < 4; ++i)
        children.push_back(testsupport::ForkChild([&, i] {
            std::string scrambled;
            if (!EncryptPassword("pw", scrambled)) return 1;
            // Each child writes its text to its own file, since the parent cannot read the child's
            // memory.
            testsupport::WriteFile(settings.Dir().File("out" + std::to_string(i)), scrambled);
            return 0;
        }));
    // A non-zero status marks a child whose encryption failed.
    for (pid_t child : children) ASSERT_EQ(testsupport::WaitChild(child), 0);
    for (int i = 0; i < 4; ++i) {
        std::string password;
        EXPECT_TRUE(DecryptPassword(
            testsupport::ReadFile(settings.Dir().File("out" + std::to_string(i))), password));
        EXPECT_EQ(password, "pw");
    }
}

namespace {

// A user's settings with the error log inside them.
class SecretKeyFile : public ::testing::Test {
  protected:
    // Makes a working key by encrypting "first", then keeps both the text and the key file's bytes
    // so every case can restore the key exactly.
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
        std::string scrambled;
        ASSERT_TRUE(EncryptPassword("first", scrambled));
        m_first = scrambled;
        m_keyBytes = testsupport::ReadFile(KeyPath());
    }
    std::string KeyPath() const { return m_settings.UserDirectory() + "/secret.key"; }
    std::string ErrorLog() const {
        return testsupport::ReadFile(m_settings.Dir().File("error.log"));
    }

    testsupport::IsolatedSettings m_settings;
    std::string m_first;
    std::string m_keyBytes;
};

}  // namespace

// Each unsafe or damaged key is refused with its reason, for scrambling and
// unscrambling alike, and the key file stays as it was.
TEST_F(SecretKeyFile, UnsafeOrDamagedKeysAreRefusedAndKept) {
    struct Case {
        const char* what;
        std::function<void()> harm;
        std::string logged;
    };
    const std::string key = KeyPath();
    const std::string folder = m_settings.UserDirectory();
    constexpr uid_t kSomeoneElse = 65534;
    // Index of the "another user's" case in the list below, erased when not running as root; it
    // must change if the cases are reordered.
    constexpr std::ptrdiff_t kOwnerCase = 3;
    const bool mayGiveAway = ::geteuid() == 0;
    std::vector<Case> cases = {
        {"readable by others", [&] { ::chmod(key.c_str(), 0644); },
         "permissions 0644 for '" + key + "' are too open"},
        {"readable by the group", [&] { ::chmod(key.c_str(), 0640); },
         "permissions 0640 for '" + key + "' are too open"},
        {"a folder others may write", [&] { ::chmod(folder.c_str(), 0777); },
         "permissions 0777 for the folder '" + folder + "' are too open"},
        {"another user's", [&] { ::chown(key.c_str(), kSomeoneElse, kSomeoneElse); },
         "'" + key + "' belongs to another user (uid " + std::to_string(kSomeoneElse) + ")"},
        {"a link",
         [&] {
             ::rename(key.c_str(), (key + ".real").c_str());
             ::symlink("secret.key.real", key.c_str());
         },
         "'" + key + "' is a symbolic link"},
        {"cut short", [&] { ::truncate(key.c_str(), 40); },
         "is damaged (40 bytes where 96 belong)"},
        {"a changed byte",
         [&] {
             std::string bytes = m_keyBytes;
             // Flipping one bit keeps the file at 96 bytes, so only the check can notice the
             // change.
             bytes[3] = static_cast<char>(bytes[3] ^ 0x10);
             testsupport::WriteFile(key, bytes);
         },
         "is damaged (its check does not match)"},
    };
    if (!mayGiveAway) cases.erase(cases.begin() + kOwnerCase);  // only root can give a file away
    for (const Case& c : cases) {
        c.harm();
        std::string harmedKey;
        {
            struct stat st {};
            ::lstat(key.c_str(), &st);
            // The harmed state is recorded as "link" for a symlink, or else as the file's bytes,
            // to prove afterwards that neither call rewrote it.
            harmedKey = S_ISLNK(st.st_mode) ? "link" : testsupport::ReadFile(key);
        }
        std::string scrambled = "unchanged", password = "unchanged";
        EXPECT_FALSE(EncryptPassword("second", scrambled)) << c.what;
        EXPECT_FALSE(DecryptPassword(m_first, password)) << c.what;
        EXPECT_EQ(scrambled, "unchanged") << c.what;
        EXPECT_EQ(password, "unchanged") << c.what;
        // The log is never cleared, so each case only needs its own message to appear somewhere in
        // it.
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.what << "\n" << ErrorLog();
        struct stat st {};
        ::lstat(key.c_str(), &st);
        EXPECT_EQ(S_ISLNK(st.st_mode) ? "link" : testsupport::ReadFile(key), harmedKey)
            << c.what;  // never remade
        // Put things right for the next case.
        ::unlink(key.c_str());
        ::unlink((key + ".real").c_str());
        ::chmod(folder.c_str(), 0700);
        // The key is rewritten from the bytes saved in SetUp, and its mode is set back to 0600
        // inside the folder restored to 0700.
        testsupport::WriteFile(key, m_keyBytes);
        ::chmod(key.c_str(), 0600);
        // Proves the restore worked, so a failure in the next case belongs to that case alone.
        ASSERT_TRUE(DecryptPassword(m_first, password)) << c.what;
    }
}

TEST_F(SecretKeyFile, AMissingKeyOrAWrongKeyIsSaid) {
    std::string foreign;
    {
        testsupport::IsolatedSettings elsewhere;
        // This text is made under another folder's key, which is removed when the block ends.
        ASSERT_TRUE(EncryptPassword("foreign", foreign));
    }
    std::string password;
    EXPECT_FALSE(DecryptPassword(foreign, password));
    EXPECT_NE(ErrorLog().find("cannot be unscrambled with the key in '" + KeyPath() + "'"),
              std::string::npos)
        << ErrorLog();
    // With the key removed, decryption must report that it is missing.
    ASSERT_EQ(::unlink(KeyPath().c_str()), 0);
    EXPECT_FALSE(DecryptPassword(m_first, password));
    EXPECT_NE(ErrorLog().find("there is no key file '" + KeyPath() + "'"), std::string::npos)
        << ErrorLog();
    EXPECT_FALSE(testsupport::FileExists(KeyPath()));  // unscrambling never makes a key
}

// Key files made before they carried a check hold the 64 key bytes alone.
TEST_F(SecretKeyFile, AKeyWithoutItsCheckIsStillUsed) {
    // A current key file holds 96 bytes; cutting it to 64 leaves the older form, and decryption
    // still working shows the key is those first 64.
    ASSERT_EQ(m_keyBytes.size(), 96u);
    ASSERT_EQ(::truncate(KeyPath().c_str(), 64), 0);
    std::string password;
    EXPECT_TRUE(DecryptPassword(m_first, password));
    EXPECT_EQ(password, "first");
    std::string scrambled;
    EXPECT_TRUE(EncryptPassword("second", scrambled));
    // Encrypting with such a key succeeds and does not add the check to the file.
    EXPECT_EQ(testsupport::ReadFile(KeyPath()), m_keyBytes.substr(0, 64));  // left as it is
}
