// The two variable stores: built-in values and the macro's own variables.
#include <array>
#include <cerrno>
#include <filesystem>
#include <unordered_map>

#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "state/variable_lookup.h"

std::uint64_t g_variableStoreGeneration = 1;

const std::string* FindVariableAndKeep(const ParsedLine::Token& token) {
    const std::string* value = COVEngine::FindVariable(token.text);
    if (value) {
        token.keptValue = value;
        token.keptGeneration = g_variableStoreGeneration;
    }
    return value;
}

namespace {

bool IsVariableName(std::string_view name) {
    return name.size() >= 2 && name[0] == '%';
}

std::string_view TrimWhiteSpace(std::string_view text) {
    const auto white = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && white(text.front())) text.remove_prefix(1);
    while (!text.empty() && white(text.back())) text.remove_suffix(1);
    return text;
}

bool HasLowerAscii(std::string_view text) {
    for (const char c : text)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

// The stored form of a name: trimmed and upper-cased. Most names are
// written that way already; only the others are copied into `scratch`.
std::string_view KeyOf(std::string_view name, std::string& scratch) {
    const std::string_view trimmed = TrimWhiteSpace(name);
    if (!HasLowerAscii(trimmed)) return trimmed;
    scratch = UpperAscii(trimmed);
    return scratch;
}

// The second characters of the built-in names ("%OV_..."): a name whose
// second character is none of them needs no look among the built-ins.
std::array<bool, 256> g_globalSecondChars{};

bool MayBeGlobal(std::string_view upperName) {
    return upperName.size() < 2 || g_globalSecondChars[static_cast<unsigned char>(upperName[1])];
}

// The user variables by hash, beside their ordered store (which listings
// show in order): views of the store's own keys, whose nodes never move.
// Every insertion into the store goes through UserSlot; a clear clears both.
// Made on first use: a variable may be saved before this file's statics are.
std::unordered_map<std::string_view, std::string*>& UserIndex() {
    static std::unordered_map<std::string_view, std::string*> index;
    return index;
}

std::string* FindUser(std::string_view upperName) {
    const auto& index = UserIndex();
    const auto it = index.find(upperName);
    return it == index.end() ? nullptr : it->second;
}

std::string& UserSlot(COVEngine::VariableMap& store, std::string_view upperName) {
    if (std::string* value = FindUser(upperName)) return *value;
    const auto it = store.try_emplace(std::string(upperName)).first;
    UserIndex().emplace(it->first, &it->second);
    return it->second;
}

std::string ProgramFileName() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.filename().string();
}

// Beside the program in a build tree, where the package installs them
// otherwise.
std::string SamplesDirectory() {
    constexpr const char* kSamples = "/Samples";
    const std::string beside = platform::ProgramDirectory() + kSamples;
    const std::string installed = platform::InstalledDataDirectory() + kSamples;
    std::error_code error;
    return !std::filesystem::is_directory(beside, error) &&
                   std::filesystem::is_directory(installed, error)
               ? installed
               : beside;
}

}  // namespace

void COVEngine::DefineGlobalVariables() {
    const std::string programDir = platform::ProgramDirectory();
    DefineGlobalVariable("%OV_APPLICATIONDIR", programDir);
    std::string program = ProgramFileName();
    if (const size_t dot = program.rfind('.'); dot != std::string::npos) program.resize(dot);
    if (EqualsNoCase(program, "ov")) DefineGlobalVariable("%OV_SAMPLESDIR", SamplesDirectory());
    DefineGlobalVariable("%OV_SYSTEMDIR", SystemDirectory());
    DefineGlobalVariable("%OV_WINDOWSDIR", WindowsDirectory());
    DefineGlobalVariable("%OV_COMPUTERNAME", ComputerName());
    DefineGlobalVariable("%OV_USERNAME", UserName());
}

void COVEngine::DefineGlobalVariable(const std::string& name, const std::string& value) {
    m_aGlobalVars[name] = value;
    ++g_variableStoreGeneration;  // may hide a user value of that name
    if (name.size() >= 2) g_globalSecondChars[static_cast<unsigned char>(name[1])] = true;
}

void COVEngine::ClearVariables() {
    m_aVars.clear();
    UserIndex().clear();
    ++g_variableStoreGeneration;
}

const std::string* COVEngine::FindVariable(std::string_view upperName) {
    if (MayBeGlobal(upperName))
        if (auto it = m_aGlobalVars.find(upperName); it != m_aGlobalVars.end()) return &it->second;
    return FindUser(upperName);
}

void COVEngine::CreateEmptyVariable(const std::string& upperName) {
    UserSlot(m_aVars, upperName);
}

std::string COVEngine::GetVariable(std::string& name) {
    for (char& c : name) c = ToUpperAscii(c);
    if (!IsVariableName(name)) return {};
    if (const std::string* value = FindVariable(name)) {
        m_bytesCopiedOut += value->size();
        return *value;
    }
    CreateEmptyVariable(name);
    return {};
}

void COVEngine::SaveVariable(std::string_view name, std::string_view value) {
    std::string scratch;
    const std::string_view key = KeyOf(name, scratch);
    if (!IsVariableName(key)) return;
    UserSlot(m_aVars, key).assign(value);
}

void COVEngine::AppendToVariable(std::string_view name, std::string_view text) {
    std::string scratch;
    const std::string_view key = KeyOf(name, scratch);
    if (!IsVariableName(key)) return;
    // A built-in value shadows a user value of its name: the sum is saved as
    // SaveVariable would.
    if (MayBeGlobal(key))
        if (auto global = m_aGlobalVars.find(key); global != m_aGlobalVars.end()) {
            SaveVariable(key, global->second + std::string(text));
            return;
        }
    UserSlot(m_aVars, key).append(text);
}

void COVEngine::SaveVariable(std::string_view name, int number) {
    SaveVariable(name, std::to_string(number));
}

int COVEngine::PreloadVariablesFromFile(const std::string& path) {
    std::string contents;
    const int error = platform::ReadWholeFile(path, contents);
    if (error == ENOENT) return 0;
    if (error != 0) return error;
    for (size_t start = 0; start < contents.size();) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        const std::string_view text =
            TrimWhiteSpace(std::string_view(contents).substr(start, end - start));
        start = end + 1;
        const size_t equals = text.find('=');
        if (text.empty() || text[0] != '%' || equals == std::string_view::npos) continue;
        SaveVariable(TrimWhiteSpace(text.substr(0, equals)),
                     TrimWhiteSpace(text.substr(equals + 1)));
    }
    return 0;
}
