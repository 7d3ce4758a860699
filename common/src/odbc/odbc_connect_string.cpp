/*
 * Builds and masks ODBC connection strings made of key=value pairs separated by ';'. Values
 * holding ';', a brace, a space or a tab are wrapped in braces with each '}' doubled.
 * MaskConnectStringPasswords reads values by the same rule, so a braced password that contains ';'
 * is masked whole.
 */
#include "common/odbc_connect_string.h"

#include <cctype>

namespace {

constexpr std::string_view kNeedsBraces = ";{} \t";
constexpr const char* kMask = "***";

bool IsPasswordKey(std::string_view key) {
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    std::string upper;
    // Keys are compared after trimming and upper-casing, so " pwd " and "Password" both count.
    for (char c : key) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "PWD" || upper == "PASSWORD";
}

// The length of the value at the start of `rest`: a braced value runs to
// the '}' that is not doubled (or the end), a plain one to the next ';'.
std::size_t ValueLength(std::string_view rest) {
    if (rest.empty() || rest.front() != '{') {
        const std::size_t end = rest.find(';');
        return end == std::string_view::npos ? rest.size() : end;
    }
    std::size_t at = 1;
    while (at < rest.size()) {
        if (rest[at] != '}') {
            ++at;
            continue;
        }
        // A doubled "}}" is an escaped brace inside the value, so scanning goes on. For example,
        // in "{a}}b};X" the value is "{a}}b}", length 6.
        if (at + 1 < rest.size() && rest[at + 1] == '}') {
            at += 2;
            continue;
        }
        return at + 1;
    }
    return rest.size();
}

}  // namespace

std::string OdbcConnectValue(std::string_view value) {
    if (value.find_first_of(kNeedsBraces) == std::string_view::npos) return std::string(value);
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    braced += '}';
    return braced;
}

std::string BuildDsnConnectString(std::string_view dsn, std::string_view user,
                                  std::string_view password) {
    std::string text = "DSN=" + OdbcConnectValue(dsn);
    if (!user.empty()) text += ";UID=" + OdbcConnectValue(user);
    // An empty user or password leaves its key out entirely.
    if (!password.empty()) text += ";PWD=" + OdbcConnectValue(password);
    return text;
}

std::string MaskConnectStringPasswords(std::string_view text) {
    std::string masked;
    while (!text.empty()) {
        const std::size_t equals = text.find_first_of("=;");
        // A segment with no '=' before the next ';' or the end is copied unchanged, including its
        // ';'.
        if (equals == std::string_view::npos || text[equals] == ';') {
            const std::size_t end = equals == std::string_view::npos ? text.size() : equals + 1;
            masked += text.substr(0, end);
            text.remove_prefix(end);
            continue;
        }
        const std::string_view key = text.substr(0, equals);
        text.remove_prefix(equals + 1);
        const std::size_t length = ValueLength(text);
        masked += std::string(key) + "=";
        // Only the value is replaced, and the key and separators stay. For example,
        // "UID=a;PWD={x;y}" becomes "UID=a;PWD=***".
        masked += IsPasswordKey(key) ? std::string_view(kMask) : text.substr(0, length);
        text.remove_prefix(length);
    }
    return masked;
}
