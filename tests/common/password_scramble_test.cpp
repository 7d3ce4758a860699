#include "common/password_scramble.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

#include "support/child_process.h"
#include "support/isolated_settings.h"

TEST(PasswordScramble, RoundTripsInTheTextForm) {
    testsupport::IsolatedSettings settings;
    for (const std::string& password : {std::string(""), std::string("secret"), std::string(32, 'x'),
                                        std::string("p\xC3\xA4ss w\xE2\x82\xAC rd")}) {
        std::string scrambled;
        ASSERT_TRUE(EncryptPassword(password, scrambled)) << password;
        EXPECT_TRUE(std::regex_match(scrambled, std::regex("<[0-9A-F]{64}>"))) << scrambled;
        if (!password.empty()) {
            EXPECT_EQ(scrambled.find(password), std::string::npos);
        }
        std::string back = "old";
        ASSERT_TRUE(DecryptPassword(scrambled, back));
        EXPECT_EQ(back, password);
    }
    const auto keyFile = settings.UserDirectory() + "/secret.key";
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PasswordScramble, RefusesWhatItCannotHold) {
    testsupport::IsolatedSettings settings;
    std::string scrambled = "unchanged";
    EXPECT_FALSE(EncryptPassword(std::string(33, 'x'), scrambled));
    EXPECT_FALSE(EncryptPassword(std::string("a\0b", 3), scrambled));
    EXPECT_FALSE(EncryptPassword("tab\there", scrambled));
    EXPECT_FALSE(EncryptPassword("\xFF\xFE", scrambled));     // not UTF-8
    EXPECT_FALSE(EncryptPassword("cut \xE2\x82", scrambled));  // a character cut short
    EXPECT_EQ(scrambled, "unchanged");
}

TEST(PasswordScramble, DecryptAcceptsOnlyTheTextForm) {
    testsupport::IsolatedSettings settings;
    std::string good;
    ASSERT_TRUE(EncryptPassword("pw", good));
    const std::string bad[] = {"", "pw", good.substr(1), good + ">", "[" + good.substr(1, 64) + "]",
                               "<" + std::string(63, 'A') + "G>", good.substr(0, 65) + "x"};
    for (const auto& text : bad) {
        std::string password = "unchanged";
        EXPECT_FALSE(DecryptPassword(text, password)) << text;
        EXPECT_EQ(password, "unchanged");
    }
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
    std::string password = "unchanged";
    EXPECT_FALSE(DecryptPassword(texts[0], password));  // no key here at all
    std::string other;
    ASSERT_TRUE(EncryptPassword("makes a key", other));
    for (const auto& text : texts) EXPECT_FALSE(DecryptPassword(text, password)) << text;  // a different key
    EXPECT_EQ(password, "unchanged");
}

TEST(PasswordScramble, ProcessesRacingToMakeTheKeyShareOne) {
    testsupport::IsolatedSettings settings;
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(testsupport::ForkChild([&, i] {
            std::string scrambled;
            if (!EncryptPassword("pw", scrambled)) return 1;
            testsupport::WriteFile(settings.Dir().File("out" + std::to_string(i)), scrambled);
            return 0;
        }));
    for (pid_t child : children) ASSERT_EQ(testsupport::WaitChild(child), 0);
    for (int i = 0; i < 4; ++i) {
        std::string password;
        EXPECT_TRUE(DecryptPassword(testsupport::ReadFile(settings.Dir().File("out" + std::to_string(i))), password));
        EXPECT_EQ(password, "pw");
    }
}
