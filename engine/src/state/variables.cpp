// The two variable stores: built-in values and the macro's own variables.
#include <filesystem>
#include <fstream>

#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/paths.h"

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

std::string ProgramFileName() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.filename().string();
}

}  // namespace

void COVEngine::DefineGlobalVariables() {
    const std::string programDir = platform::ProgramDirectory();
    DefineGlobalVariable("%OV_APPLICATIONDIR", programDir);
    std::string program = ProgramFileName();
    if (const size_t dot = program.rfind('.'); dot != std::string::npos) program.resize(dot);
    if (EqualsNoCase(program, "ov"))
        DefineGlobalVariable("%OV_SAMPLESDIR", programDir + "/Samples");
    DefineGlobalVariable("%OV_SYSTEMDIR", SystemDirectory());
    DefineGlobalVariable("%OV_WINDOWSDIR", WindowsDirectory());
    DefineGlobalVariable("%OV_COMPUTERNAME", ComputerName());
    DefineGlobalVariable("%OV_USERNAME", UserName());
}

void COVEngine::DefineGlobalVariable(const std::string& name, const std::string& value) {
    m_aGlobalVars[name] = value;
}

void COVEngine::ClearVariables() {
    m_aVars.clear();
}

const std::string* COVEngine::FindVariable(std::string_view upperName) {
    if (auto it = m_aGlobalVars.find(upperName); it != m_aGlobalVars.end()) return &it->second;
    if (auto it = m_aVars.find(upperName); it != m_aVars.end()) return &it->second;
    return nullptr;
}

void COVEngine::CreateEmptyVariable(const std::string& upperName) {
    m_aVars.try_emplace(upperName);
}

std::string COVEngine::GetVariable(std::string& name) {
    name = UpperAscii(name);
    if (!IsVariableName(name)) return {};
    if (const std::string* value = FindVariable(name)) return *value;
    CreateEmptyVariable(name);
    return {};
}

void COVEngine::SaveVariable(std::string_view name, std::string_view value) {
    const std::string key = UpperAscii(TrimWhiteSpace(name));
    if (!IsVariableName(key)) return;
    auto it = m_aVars.find(key);
    if (it == m_aVars.end()) {
        m_aVars.emplace(key, value);
    } else {
        it->second.assign(value);
    }
}

void COVEngine::SaveVariable(std::string_view name, int number) {
    SaveVariable(name, std::to_string(number));
}

void COVEngine::PreloadVariablesFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = TrimWhiteSpace(line);
        const size_t equals = text.find('=');
        if (text.empty() || text[0] != '%' || equals == std::string_view::npos) continue;
        SaveVariable(TrimWhiteSpace(text.substr(0, equals)),
                     TrimWhiteSpace(text.substr(equals + 1)));
    }
}
