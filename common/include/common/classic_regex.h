#pragma once
// Regular expressions in the classic syntax of window-title searches:
//   ^ $ . [abc] [a-z] [^...] * + ? | ( )   and \c for a literal c,
// at most 9 parenthesised groups. Compiled to a small automaton and run over
// the text's characters in time proportional to text length times pattern
// length, whatever the pattern.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ClassicRegex {
  public:
    // Null when the pattern is not a valid expression (unmatched parenthesis
    // or bracket, a repetition that follows nothing or another repetition, a
    // trailing backslash, more than 9 groups, an inverted range).
    static std::unique_ptr<ClassicRegex> Compile(std::string_view pattern);

    // True when the expression matches somewhere in the text.
    bool Search(std::string_view text) const;

    struct Instruction;

    ~ClassicRegex();
    ClassicRegex(const ClassicRegex&) = delete;
    ClassicRegex& operator=(const ClassicRegex&) = delete;

  private:
    ClassicRegex();
    std::vector<Instruction> m_program;
    friend class RegexCompiler;
};
