// InputBox and InputPassword: a prompt and one line of text. Both answer
// the button code (OK 1, Cancel 2), which counts as TRUE either way.
#include "commands/dispatch.h"
#include "common/password_scramble.h"
#include "engine/dialog_host.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"

namespace {

// The text typed is kept for SendInput; with a variable it is stored there
// too. A cancelled box leaves nothing for SendInput to type.
int InputBox(CommandContext& ctx) {
    std::string answer;
    const int response =
        GetDialogHost().InputBox(ctx.Param(1), ctx.macro.GetCaption(), false, answer);
    ctx.macro.SetLastResponse(response);
    if (response != kIdOk) {
        COVEngine::SetLastInputText("");
        return response;
    }
    COVEngine::SetLastInputText(answer);
    if (ctx.ParamCount() >= 2 && !ctx.Param(2).empty())
        COVEngine::SaveVariable(ctx.Param(2), answer);
    return response;
}

// The password is stored scrambled in %OV_PASSWORD and never kept in clear:
// SendInput does not type it. One that cannot be scrambled (too long, or
// holding control characters) is refused rather than stored otherwise.
int InputPassword(CommandContext& ctx) {
    std::string answer;
    const int response =
        GetDialogHost().InputBox(ctx.Param(1), ctx.macro.GetCaption(), true, answer);
    ctx.macro.SetLastResponse(response);
    if (response != kIdOk) return response;
    std::string scrambled;
    if (!EncryptPassword(answer, scrambled)) {
        if (answer.size() > kMaxPasswordLength)
            COVEngine::OVLogError("The password typed is longer than %zu characters: not stored",
                                  kMaxPasswordLength);
        else
            COVEngine::OVLogError(
                "The password typed could not be scrambled (control characters, or no key "
                "file could be made): not stored");
        return ctx.Fail(kMacroErrorIllegalParameter);
    }
    COVEngine::SaveVariable(ovvar::kPassword, scrambled);
    return response;
}

}  // namespace

void RegisterInputBoxesCommands(DispatchTable& table) {
    table.Register(kCmdInputBox, InputBox);
    table.Register(kCmdInputPassword, InputPassword);
}
