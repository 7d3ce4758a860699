#include "platform/registry_text.h"

#include <gtest/gtest.h>

using namespace platform::registry;

namespace {

HiveData SampleHive() {
    HiveData data;
    Key& system = data.Create("Software\\Quorvane\\Orvandel\\System");
    system.SetValue("ErrorLog", Value::String("C:\\logs\\\"quoted\" error.log"));
    system.SetValue("KeyDelay", Value::DWord(0xDEADBEEF));
    system.SetValue("", Value::String("default"));
    system.SetValue("Blob", Value::Binary(std::string("\x00\x01\xff", 3)));
    system.SetValue("Lines", Value::String("one\r\ntwo"));
    system.SetValue("Empty", Value::Binary(""));
    system.SetValue("Wide", Value{ValueType::MultiString, std::string("a\0b\0\0", 5)});
    data.Create("Software\\Empty Key");
    data.Create("").SetValue("RootValue", Value::DWord(7));
    return data;
}

}  // namespace

TEST(RegistryText, FormatThenParseGivesTheSameHive) {
    const HiveData original = SampleHive();
    const std::string text = FormatHiveText(original, Hive::CurrentUser);
    HiveData parsed;
    const ParseOutcome outcome = ParseHiveText(text, Hive::CurrentUser, parsed);
    ASSERT_TRUE(outcome.ok) << outcome.reason << " at line " << outcome.line << "\n" << text;
    EXPECT_EQ(parsed, original);
}

TEST(RegistryText, WritesReadableText) {
    HiveData data;
    Key& key = data.Create("Software\\App");
    key.SetValue("Name", Value::String("a\\b \"c\""));
    key.SetValue("N", Value::DWord(1));
    key.SetValue("B", Value::Binary("\x01\x02"));
    EXPECT_EQ(FormatHiveText(data, Hive::LocalMachine),
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\App]\n"
              "\"Name\"=\"a\\\\b \\\"c\\\"\"\n"
              "\"N\"=dword:00000001\n"
              "\"B\"=hex:01,02\n"
              "\n; end of settings\n");
}

TEST(RegistryText, ReadsHandWrittenForms) {
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "\r\n"
        "; a comment\r\n"
        "[hkey_current_user\\Software\\App]\r\n"
        "\"Path\"=\"C:\\\\dir\\\\\"\r\n"
        "\"Long\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "@=dword:FF\r\n"
        "; end of settings\r\n";
    HiveData data;
    const ParseOutcome outcome = ParseHiveText(text, Hive::CurrentUser, data);
    ASSERT_TRUE(outcome.ok) << outcome.reason << " at line " << outcome.line;
    const Key* key = data.Find("SOFTWARE\\app");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->FindValue("path")->value, Value::String("C:\\dir\\"));
    EXPECT_EQ(key->FindValue("LONG")->value, Value::Binary("\x01\x02\x03\x04"));
    EXPECT_EQ(key->FindValue("")->value, Value::DWord(255));
}

// The root is written only when it has values of its own, so a bare root
// line reads as no key: a write and a read then give the same hive.
TEST(RegistryText, ABareRootLineReadsAsNoKey) {
    const std::string text =
        "REGEDIT4\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\A]\n; end of settings\n";
    HiveData data;
    ASSERT_TRUE(ParseHiveText(text, Hive::CurrentUser, data).ok);
    EXPECT_EQ(data.Find(""), nullptr);
    HiveData again;
    ASSERT_TRUE(
        ParseHiveText(FormatHiveText(data, Hive::CurrentUser), Hive::CurrentUser, again).ok);
    EXPECT_EQ(again, data);
}

struct BadText {
    const char* what;
    std::string text;
    std::size_t line;
};

class RegistryTextFaults : public ::testing::TestWithParam<BadText> {};

std::string CaseName(const ::testing::TestParamInfo<BadText>& param) {
    std::string name = param.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

TEST_P(RegistryTextFaults, AreReportedWithTheirLine) {
    HiveData data;
    const ParseOutcome outcome = ParseHiveText(GetParam().text, Hive::CurrentUser, data);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.line, GetParam().line) << outcome.reason;
    EXPECT_FALSE(outcome.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryTextFaults,
    ::testing::Values(
        BadText{"empty", "", 1}, BadText{"no header", "[HKEY_CURRENT_USER\\A]\n", 1},
        BadText{"cut before the end line", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:1\n",
                4},
        BadText{"cut inside a line", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=dwo", 3},
        BadText{"other hive", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n; end of settings\n", 2},
        BadText{"value before key", "REGEDIT4\n\"x\"=\"y\"\n; end of settings\n", 2},
        BadText{"bad escape", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"x\"=\"a\\nb\"\n; end of settings\n",
                3},
        BadText{"open quote", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"x\"=\"abc\n; end of settings\n", 3},
        BadText{"long dword",
                "REGEDIT4\n[HKEY_CURRENT_USER]\n\"x\"=dword:123456789\n; end of settings\n", 3},
        BadText{"bad hex", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"x\"=hex:0g\n; end of settings\n", 3},
        BadText{"unknown form", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"x\"=qword:1\n; end of settings\n",
                3},
        BadText{"unclosed key", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n; end of settings\n", 2},
        BadText{"text after end", "REGEDIT4\n; end of settings\n[HKEY_CURRENT_USER]\n", 3}),
    CaseName);

TEST(RegistryHiveData, NamesIgnoreCaseAndKeepTheFirstSpelling) {
    HiveData data;
    data.Create("Software\\MyApp").SetValue("Width", Value::DWord(1));
    data.Create("SOFTWARE\\myapp").SetValue("WIDTH", Value::DWord(2));
    ASSERT_EQ(data.Keys().size(), 2u);
    const Key* key = data.Find("software\\MYAPP");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->path, "Software\\MyApp");
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0].name, "Width");
    EXPECT_EQ(key->values[0].value, Value::DWord(2));
}

TEST(RegistryHiveData, ChildrenAreDirectOnesOnly) {
    HiveData data;
    data.Create("A\\B\\C");
    data.Create("A\\B D");  // sorts between "a\b" and "a\b\c"
    data.Create("A B");
    EXPECT_EQ(data.Children("A"), (std::vector<std::string>{"B", "B D"}));
    EXPECT_TRUE(data.HasChildren("a\\b"));
    EXPECT_FALSE(data.HasChildren("A\\B D"));
    EXPECT_FALSE(data.HasChildren("A B"));
    EXPECT_EQ(data.Children(""), (std::vector<std::string>{"A", "A B"}));
}
