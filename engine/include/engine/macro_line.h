#pragma once
// One macro line: its class (blank, comment, label, command), the parsed
// command with its parameters, and the syntax check.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogue.h"

// Only the space character counts: a tab makes a line a command line.
int IsBlank(std::string_view line);
// "//" after leading spaces.
int IsComment(std::string_view line);
// ":" after leading spaces.
int IsLabel(std::string_view line);

// Non-zero when the line is acceptable; otherwise `errorCode` says why
// (102 invalid command, 112 not enough parameters, 113 too many).
int CheckSyntax(std::string_view line, int& errorCode);

// The editor's help context for a line.
std::uint32_t GetHelpIdFromLine(std::string_view line);

// A parsed line as the parser leaves it, before variables are replaced:
// tokens that name a variable to replace hold the upper-cased name.
struct ParsedLine {
    enum Class { kCommand, kBlank, kComment, kLabel };
    struct Token {
        std::string text;
        bool isVariable = false;
        bool quoted = false;  // written in quotes, which are not in `text`
        // A variable token's value as last looked up, and the state of the
        // variable stores then (0: not looked up).
        mutable const std::string* keptValue = nullptr;
        mutable std::uint64_t keptGeneration = 0;
    };
    std::string line;  // as given, with "()" appended when it had no "("
    Class lineClass = kCommand;
    std::string name;  // as written, without the "!"
    int isNot = 0;
    int commandIndex = -1;
    const OV_COMMAND* command = nullptr;
    std::vector<Token> tokens;
};

// Splits the line into name, negation and tokens. `translate` marks the
// tokens that name variables (not result variables) for replacement.
void ParseMacroLine(std::string_view line, bool translate, ParsedLine& out);

// The value that a variable token stands for: the built-in value, else the
// user value; an unknown name creates an empty user variable and stays the
// name itself.
void ResolveVariableToken(const std::string& upperName, std::string& out);

class CMacroCommand {
  public:
    CMacroCommand() = default;
    CMacroCommand(std::string_view line, bool translate);
    // Parameters may point into the parsed line: no copies.
    CMacroCommand(const CMacroCommand&) = delete;
    CMacroCommand& operator=(const CMacroCommand&) = delete;

    // Takes its name and parameters from a parsed line, which must outlive
    // this use, replacing variable tokens. With `createdMask`, a variable
    // that does not exist yet is created and reads as its (empty) value, and
    // bit n-1 of the mask tells that parameter n created one; without, it
    // reads as its name, as in a first parse.
    void Assign(const ParsedLine& parsed, bool translate, unsigned* createdMask = nullptr);

    const std::string& GetCommandString() const { return m_pParsed->name; }
    const std::string& GetLine() const { return m_pParsed->line; }
    int GetNumberOfParameters() const { return static_cast<int>(m_aParameters.size()); }
    // n counts from 1; the empty string outside 1..count.
    const std::string& GetParameterAsString(int n) const;
    // The atoi value of parameter n; -1 when it is empty or absent. Commands
    // read numbers through CommandContext::ParamNumber instead, which
    // refuses a number beyond the parameter's range rather than wrap it.
    int GetParameterAsInt(int n) const;
    int IsOkToTest() const { return m_bOkToTest; }
    int IsNot() const { return m_pParsed->isNot; }
    std::uint32_t GetHelpStringId() const;
    std::uint32_t GetHelpFileIndex() const;
    // The catalogue record of the name, or null.
    const OV_COMMAND* GetCommand() const { return m_pParsed->command; }

    static int FindNextChar(std::string_view text, int start, char ch);
    static char GetNextNonWhiteChar(std::string_view text, int start);
    static int FindEndingQuote(std::string_view text, int start);
    // 0: keep what follows the first ch; 1: keep what precedes the last ch;
    // 2: both. Unchanged when ch does not occur.
    static std::string Strip(std::string_view text, char ch, int type);

    int OkToTranslateVariableParameter(int n) const;
    void TranslateVariableParameters(std::string& token, int n) const;

  private:
    ParsedLine m_owned;  // the parse of a line given to the constructor
    const ParsedLine* m_pParsed = &m_owned;
    int m_bOkToTest = 0;
    bool m_bTranslate = false;
    // Each parameter is a token of the parsed line, or a replaced variable
    // value held in m_aValues (same index; the buffers are kept for reuse).
    std::vector<const std::string*> m_aParameters;
    std::vector<std::string> m_aValues;
};

// atoi: leading blanks, a sign, digits; 0 without digits. Values beyond 32
// bits keep their low 32 bits, so "4294967295" reads as -1 (all bits set).
int AtoiLike(std::string_view text);
// _atoi64 with saturation instead of overflow.
long long Atoi64Like(std::string_view text);
