// The internal list commands. Indexes count from 0; mode words compare
// without regard to case.
#include "commands/dispatch.h"
#include "common/drive_map.h"
#include "common/text_case.h"
#include "engine/option_words.h"
#include "engine/ov_engine.h"

namespace {

int AddList(CommandContext& ctx) {
    // Only the only-if-unique option word, in any case, passes 1; any other text, including none,
    // passes 0.
    COVEngine::AddList(ctx.Param(1), EqualsNoCase(ctx.Word(2), ovword::kOnlyIfUnique) ? 1 : 0);
    return 1;
}

int ClearList(CommandContext&) {
    COVEngine::ClearInternalList();
    return 1;
}

int LoadList(CommandContext& ctx) {
    // A path that NativePath cannot map empties the list and answers FALSE, instead of keeping the
    // old entries.
    const std::optional<std::string> path = NativePath(ctx.Param(1));
    if (!path) {
        COVEngine::ClearInternalList();
        return 0;
    }
    return COVEngine::LoadList(*path);
}

int SaveList(CommandContext& ctx) {
    const std::optional<std::string> path = NativePath(ctx.Param(1));
    // A path that cannot be mapped saves nothing and answers FALSE.
    return path ? COVEngine::SaveList(*path) : 0;
}

// "index" in any case removes by position, like every other mode word of
// the macro language; TRUE when an entry went.
int RemoveFromList(CommandContext& ctx) {
    // The answer comes from comparing the list's size before and after the call, not from the
    // engine's own result.
    const size_t before = COVEngine::GetList().size();
    const std::string mode = ctx.Word(1);
    // Every casing of "index" is rewritten to the single spelling "Index"; other modes pass
    // through unchanged.
    COVEngine::RemoveFromList(EqualsNoCase(mode, "Index") ? std::string("Index") : mode,
                              ctx.Param(2));
    return COVEngine::GetList().size() < before ? 1 : 0;
}

// Stores the 0-based index, -1 when nothing matches.
int FindInList(CommandContext& ctx) {
    const std::string& value = ctx.Param(1);
    // Any other word, including none, compares without regard to case.
    const bool caseSensitive = EqualsNoCase(ctx.Word(2), "CaseSensitive");
    const std::vector<std::string>& list = COVEngine::GetList();
    long long found = -1;
    // The loop stops at the first match. For example, ["a","B","b"] searched for "b" without case
    // stores 1.
    for (size_t i = 0; i < list.size() && found < 0; ++i)
        if (caseSensitive ? list[i] == value : EqualsNoCase(list[i], value))
            found = static_cast<long long>(i);
    // Storing is optional: with no third parameter, or an empty name, only the TRUE/FALSE answer
    // remains.
    if (ctx.ParamCount() >= 3 && !ctx.Param(3).empty())
        COVEngine::SaveVariable(ctx.Param(3), std::to_string(found));
    return found >= 0 ? 1 : 0;
}

int GetListCount(CommandContext& ctx) {
    COVEngine::SaveVariable(ctx.Param(1), std::to_string(COVEngine::GetList().size()));
    return 1;
}

int GetListItem(CommandContext& ctx) {
    const std::optional<int> given = ctx.ParamInt(1);
    if (!given) return 0;
    const int index = *given;
    const std::vector<std::string>& list = COVEngine::GetList();
    // A negative index, or one past the end (such as 3 in a three-entry list), answers FALSE and
    // leaves the variable as it was.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 0;
    COVEngine::SaveVariable(ctx.Param(2), list[static_cast<size_t>(index)]);
    return 1;
}

}  // namespace

void RegisterListsCommands(DispatchTable& table) {
    table.Register(kCmdAddList, AddList);
    table.Register(kCmdClearList, ClearList);
    table.Register(kCmdLoadList, LoadList);
    table.Register(kCmdSaveList, SaveList);
    table.Register(kCmdRemoveFromList, RemoveFromList);
    table.Register(kCmdFindInList, FindInList);
    table.Register(kCmdGetListCount, GetListCount);
    table.Register(kCmdGetListItem, GetListItem);
}
