// Execute: one line through the syntax check, variable replacement and the
// dispatch table. The check runs on the kept parse of the line, with the
// same outcome (and the same variables created) as a fresh parse.
#include "commands/dispatch.h"
#include "engine/macro.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "line/syntax_detail.h"
#include "line/syntax_limits.h"
#include "runner/line_plan.h"
#include "state/variable_lookup.h"

namespace {

// Looks a variable token up as the check does: creates it when missing;
// true when it had to.
bool CreatedForCheck(const ParsedLine::Token& token) {
    if (FindVariableKept(token)) return false;
    COVEngine::CreateEmptyVariable(token.text);
    return true;
}

}  // namespace

int CMacro::CheckPlan(const LinePlan& plan, int depth, CMacroCommand* bound) {
    const ParsedLine& parsed = plan.parsed;
    m_dwLastError = 0;
    if (parsed.lineClass != ParsedLine::kCommand) return 1;
    if (depth > kMaxCommandNesting || parsed.line.size() > kMaxLineBytes) {
        m_dwLastError = kMacroErrorInvalidCommand;
        return 0;
    }
    // Variables first: the parse replaces (and creates) them all before the
    // check judges anything.
    unsigned created = 0;
    if (bound) {
        bound->Assign(parsed, true, &created);
    } else {
        for (size_t i = 0; i < parsed.tokens.size(); ++i) {
            if (!parsed.tokens[i].isVariable) continue;
            if (CreatedForCheck(parsed.tokens[i]) && i < 32) created |= 1u << i;
        }
    }
    if (plan.errorBeforeNested != 0) {
        m_dwLastError = plan.errorBeforeNested;
        return 0;
    }
    for (const int n : plan.nestedChecks) {
        const ParsedLine::Token& token = parsed.tokens[static_cast<size_t>(n - 1)];
        int ok = 0;
        if (token.isVariable) {
            // Checked as a fresh parse would see it: the name when the
            // variable did not exist before this line.
            const bool wasCreated = (created >> (n - 1)) & 1u;
            const std::string* value = FindVariableKept(token);
            const std::string& text = wasCreated || value == nullptr ? token.text : *value;
            int inner = 0;
            ok = CheckSyntaxNested(text, inner, depth + 1);
        } else {
            ok = CheckPlan(NestedPlan(plan, n, depth), depth + 1, nullptr);
        }
        if (!ok) {
            m_dwLastError = kMacroErrorInvalidCommand;
            return 0;
        }
    }
    m_dwLastError = plan.errorAfterNested;
    return plan.errorAfterNested == 0 ? 1 : 0;
}

int CMacro::ExecutePlan(const LinePlan& plan, int depth) {
    if (s_nExecutionLimit != 0 && ++s_nExecutions > s_nExecutionLimit) {
        Stop();
        return 0;
    }
    if (depth == 0) m_sErrorDetail.clear();
    CMacroCommand& command = CommandAtDepth(depth);
    if (!CheckPlan(plan, depth, &command)) {
        m_bOk = 0;
        m_sErrorDetail = DescribeSyntaxError(plan.parsed, m_dwLastError, depth);
        return 0;
    }
    m_bOk = 1;
    if (plan.parsed.lineClass != ParsedLine::kCommand) return 1;

    const CommandHandler handler = GetDispatchTable().Find(plan.id);
    CommandContext context{*this, command, plan, depth};
    int result = handler ? handler(context) : context.Fail(kMacroErrorInvalidCommand);
    if (command.IsNot()) result = result ? 0 : 1;
    return result;
}

int CMacro::ExecuteText(std::string_view line, int depth) {
    // Texts that reach here come from variables; a bounded number of their
    // parses is kept. A plan in use is taken out of the cache meanwhile, so
    // that a nested call cannot drop it.
    if (!s_keepParsedLines) return ExecutePlan(FreshPlan(line), depth);
    std::string key(line);
    std::unique_ptr<LinePlan> held;
    if (auto it = m_dynamicPlans.find(key); it != m_dynamicPlans.end() && it->second) {
        held = std::move(it->second);
    } else {
        held = BuildLinePlan(line);
    }
    const int result = ExecutePlan(*held, depth);
    if (m_dynamicPlans.size() >= 1024) m_dynamicPlans.clear();
    m_dynamicPlans[std::move(key)] = std::move(held);
    return result;
}

int CMacro::Execute(std::string_view line) {
    return ExecutePlan(*BuildLinePlan(line), 0);
}
