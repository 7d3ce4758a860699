// The e-mail commands: the macro's message is composed field by field in
// one send-mail action, sent with SendEmail; CountEmailMessages reads the
// number of messages waiting in a POP3 mailbox. An empty parameter is
// refused and changes nothing. A failure is logged with its reason and
// answers FALSE; without libcurl the commands fail with error 116.
#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/logging.h"
#include "common/password_scramble.h"
#include "common/pop3_client.h"
#include "scheduler/actions/send_mail.h"

namespace {

// CountEmailMessages waits this long for the server to connect and for each
// reply; the port is the server text's, else 110 (995 for pop3s://).
constexpr int kCountEmailTimeoutSeconds = 30;

struct EmailComposition : MacroFamilyState {
    CSendMail mail;
};

CSendMail& Mail(CommandContext& ctx) {
    return ctx.macro.FamilyState<EmailComposition>().mail;
}

int Failed(const CommandContext& ctx, const std::string& error) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), error.c_str());
    return 0;
}

// The one parameter, when it is not empty; else the failure is logged.
const std::string* NonEmptyParam(const CommandContext& ctx) {
    if (ctx.Param(1).empty()) {
        Failed(ctx, "the parameter is empty; nothing was changed");
        return nullptr;
    }
    return &ctx.Param(1);
}

template <void (CSendMail::*Setter)(const std::string&)>
int SetField(CommandContext& ctx) {
    const std::string* value = NonEmptyParam(ctx);
    if (!value) return 0;
    (Mail(ctx).*Setter)(*value);
    return 1;
}

int SetEmailAttachment(CommandContext& ctx) {
    const std::string* file = NonEmptyParam(ctx);
    if (!file) return 0;
    Mail(ctx).SetAttachments({*file});
    return 1;
}

int ClearEmailAttachments(CommandContext& ctx) {
    Mail(ctx).ClearAttachments();
    return 1;
}

int SendEmail(CommandContext& ctx) {
    CSendMail& mail = Mail(ctx);
    mail.Run();
    if (mail.TransportMissing())
        return ctx.Fail(kMacroErrorUnsupported, mail.GetLastResultAsString());
    if (mail.GetLastResult() != CSendMail::kSuccess)
        return Failed(ctx, mail.GetLastResultAsString());
    return 1;
}

// A password scrambled here (InputPassword) is unscrambled; any other text
// is the password itself.
std::string PlainPassword(const std::string& text) {
    std::string password;
    return DecryptPassword(text, password) ? password : text;
}

int CountEmailMessages(CommandContext& ctx) {
    if (ctx.ParamCount() < 3)
        return ctx.Fail(kMacroErrorNotEnoughParameters, "needs a user, a password and a variable");
    const std::string& server = Mail(ctx).GetServer();
    if (server.empty()) return Failed(ctx, "no mail server is set (SetEmailServer)");
    CPOP3Client client;
    std::string password = PlainPassword(ctx.Param(2));
    const int opened = client.OpenConnection(server.c_str(), ctx.Param(1).c_str(), password.c_str(),
                                             kCountEmailTimeoutSeconds);
    password.assign(password.size(), '\0');
    if (!opened && client.GetLastError().rfind("Reading mail needs libcurl", 0) == 0)
        return ctx.Fail(kMacroErrorUnsupported, client.GetLastError());
    if (!opened) return Failed(ctx, client.GetLastError());
    unsigned long count = 0;
    if (!client.TotalMessages(count)) return Failed(ctx, client.GetLastError());
    client.CloseConnection();
    StoreResult(ctx, 3, std::to_string(count));
    return 1;
}

}  // namespace

void RegisterEmailCommands(DispatchTable& table) {
    table.Register(kCmdSetEmailServer, SetField<&CSendMail::SetServer>);
    table.Register(kCmdSetEmailTo, SetField<&CSendMail::SetTo>);
    table.Register(kCmdSetEmailFrom, SetField<&CSendMail::SetFrom>);
    table.Register(kCmdSetEmailCC, SetField<&CSendMail::SetCc>);
    table.Register(kCmdSetEmailBCC, SetField<&CSendMail::SetBcc>);
    table.Register(kCmdSetEmailSubject, SetField<&CSendMail::SetSubject>);
    table.Register(kCmdSetEmailBody, SetField<&CSendMail::SetBody>);
    table.Register(kCmdSetEmailReplyTo, SetField<&CSendMail::SetReplyTo>);
    table.Register(kCmdSetEmailErrorsTo, SetField<&CSendMail::SetErrorsTo>);
    table.Register(kCmdSetEmailAttachment, SetEmailAttachment);
    table.Register(kCmdAddEmailAttachment, SetField<&CSendMail::AddAttachment>);
    table.Register(kCmdClearEmailAttachments, ClearEmailAttachments);
    table.Register(kCmdSendEmail, SendEmail);
    table.Register(kCmdCountEmailMessages, CountEmailMessages);
}
