#pragma once
// TCommandLine: splits a command line into the program and its parameters,
// and the program path into drive, directory, file name and extension.
//
// An unquoted program may contain blanks: the text before the first blank,
// then before the second, and so on, is tried until one names an existing
// program file (platform::SearchProgram: as given, then without ".exe", in
// the program's directory, the current directory and PATH).
#include <string>
#include <vector>

class TCommandLine {
  public:
    explicit TCommandLine(const char* commandLine);

    const std::string& GetCommandLine() const { return m_strCommandLine; }
    const std::string& GetProgram() const { return m_strProgram; }
    const std::string& GetParameters() const { return m_strParameters; }
    const std::string& GetDrive() const { return m_strDrive; }
    const std::string& GetDir() const { return m_strDir; }
    const std::string& GetFileName() const { return m_strFileName; }
    const std::string& GetExt() const { return m_strExt; }

    // Appends the parameters as separate tokens: a quoted token keeps its
    // quotes; a token starting with "-" or "/" runs to the next white space;
    // any other runs to the next "/" or the end. No token length limit.
    void SplitParameters(std::vector<std::string>& tokens) const;

  private:
    void Parse();
    void SplitProgramPath();

    std::string m_strDrive;
    std::string m_strDir;
    std::string m_strFileName;
    std::string m_strExt;
    std::string m_strProgram;
    std::string m_strParameters;
    std::string m_strCommandLine;
};
