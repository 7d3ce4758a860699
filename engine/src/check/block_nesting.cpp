/*
 * Checks, without running the macro, that If and While blocks close in order and that Else,
 * ElseIf, Break and Continue stand where they may. Visit keeps a stack of open blocks in m_open: a
 * one-parameter If or While pushes, EndIf and EndWhile go through CloseBlock, and Else and ElseIf
 * go through ElseBranch, which marks the top block. Finish must follow the last line; it reports
 * what is still open and empties the stack.
 */
#include "check/block_nesting.h"

#include "engine/command_ids.h"

namespace {

std::string Opened(bool isWhile, int line) {
    return std::string(isWhile ? "the While" : "the If") + " of line " + std::to_string(line);
}

}  // namespace

void BlockNesting::Visit(const ParsedLine& parsed, int lineNumber,
                         std::vector<MacroCheckIssue>& issues) {
    if (parsed.lineClass != ParsedLine::kCommand || parsed.command == nullptr) return;
    // If and While with one parameter open a block; with more they are the
    // one-line forms.
    const bool oneParameter = parsed.tokens.size() == 1;
    switch (parsed.command->id) {
        case kCmdIf:
            if (oneParameter) m_open.push_back({false, lineNumber, false});
            break;
        case kCmdWhile:
            if (oneParameter) m_open.push_back({true, lineNumber, false});
            break;
        case kCmdEndIf:
            CloseBlock(false, lineNumber, issues);
            break;
        case kCmdEndWhile:
            CloseBlock(true, lineNumber, issues);
            break;
        case kCmdElse:
            ElseBranch(false, lineNumber, issues);
            break;
        case kCmdElseIf:
            ElseBranch(true, lineNumber, issues);
            break;
        case kCmdBreak:
        case kCmdContinue:
            // Any While on the stack counts, even one beneath open If blocks, so Break inside an
            // If inside a loop passes.
            if (!InsideWhile())
                issues.push_back({lineNumber, std::string(parsed.command->name) +
                                                  " outside a While ... EndWhile block"});
            break;
        default:
            break;
    }
}

void BlockNesting::CloseBlock(bool isWhile, int lineNumber, std::vector<MacroCheckIssue>& issues) {
    const char* name = isWhile ? "EndWhile" : "EndIf";
    if (m_open.empty()) {
        issues.push_back(
            {lineNumber, std::string(name) + " without " + (isWhile ? "While" : "If")});
        return;
    }
    const OpenBlock top = m_open.back();
    if (top.isWhile != isWhile) {
        // The inner block was left open; report it and let this close the
        // block it names, if any is open.
        issues.push_back({lineNumber, std::string(name) + " while " +
                                          Opened(top.isWhile, top.line) + " is open"});
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
            if (it->isWhile == isWhile) {
                m_open.erase(std::next(it).base(), m_open.end());
                return;
            }
        }
        // When no block of the named kind is open, the stack is left as it was.
        return;
    }
    m_open.pop_back();
}

void BlockNesting::ElseBranch(bool isElseIf, int lineNumber, std::vector<MacroCheckIssue>& issues) {
    const char* name = isElseIf ? "ElseIf" : "Else";
    // A While on top makes this an error even when an If lies beneath it.
    if (m_open.empty() || m_open.back().isWhile) {
        issues.push_back({lineNumber, std::string(name) + " outside an If ... EndIf block"});
        return;
    }
    OpenBlock& block = m_open.back();
    if (block.sawElse) {
        issues.push_back(
            {lineNumber, std::string(name) + " after the Else of " + Opened(false, block.line)});
        return;
    }
    // Only Else sets the mark, so any number of ElseIf lines may come before it.
    if (!isElseIf) block.sawElse = true;
}

bool BlockNesting::InsideWhile() const {
    for (const OpenBlock& block : m_open)
        if (block.isWhile) return true;
    return false;
}

void BlockNesting::Finish(std::vector<MacroCheckIssue>& issues) {
    // Each unclosed block is reported at the line that opened it, outermost first.
    for (const OpenBlock& block : m_open)
        issues.push_back(
            {block.line, block.isWhile ? "While without EndWhile" : "If without EndIf"});
    m_open.clear();
}
