#pragma once
// The block structure of a macro: every If and While closed once, Else and
// ElseIf inside an If, Break and Continue inside a While.
#include <vector>

#include "engine/macro_check.h"
#include "engine/macro_line.h"

class BlockNesting {
  public:
    // `lineNumber` counts from 1; lines that are no command are ignored.
    void Visit(const ParsedLine& parsed, int lineNumber, std::vector<MacroCheckIssue>& issues);
    // The blocks still open at the end of the macro.
    void Finish(std::vector<MacroCheckIssue>& issues);

  private:
    struct OpenBlock {
        bool isWhile = false;
        int line = 0;
        bool sawElse = false;
    };
    void CloseBlock(bool isWhile, int lineNumber, std::vector<MacroCheckIssue>& issues);
    void ElseBranch(bool isElseIf, int lineNumber, std::vector<MacroCheckIssue>& issues);
    bool InsideWhile() const;

    std::vector<OpenBlock> m_open;
};
