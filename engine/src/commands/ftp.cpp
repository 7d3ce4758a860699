// The FTP commands: one session for the process (common/ftp.h), opened by
// FtpLogin and used by every other command until FtpLogout. Without a
// logged-in session a command answers FALSE and logs why; a server's
// refusal is logged with its reply. Without libcurl every command but the
// two settings fails with error 116.
//
// The search entry's properties: its times come from the listing (MLSD's
// "modify" and "create", LIST's date read as UTC) and are written in local
// time; a listing has no access time and rarely a creation time, so both
// fall back to the write time. Of the flags only DirectoryFlag, ReadOnlyFlag
// (the owner may not write it) and NormalFlag (a plain, writable file) can
// be 1: an FTP listing carries no archive, compression, encryption,
// hidden, offline, system or temporary attribute.
#include "common/ftp.h"

#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/password_scramble.h"
#include "common/text_case.h"

namespace {

int Failed(const CommandContext& ctx) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), Ftp_LastError().c_str());
    return 0;
}

// Runs an FTP call: without libcurl the line fails with error 116; a
// failure of the call is logged.
template <typename Call>
int RunFtp(const CommandContext& ctx, Call call) {
    if (!Ftp_Available()) return ctx.Fail(kMacroErrorUnsupported, Ftp_LastError());
    return call() ? 1 : Failed(ctx);
}

// A password scrambled by InputPassword is unscrambled; any other text is
// the password itself.
std::string PlainPassword(const std::string& text) {
    std::string password;
    return DecryptPassword(text, password) ? password : text;
}

// The server and user without the blanks around them; the password as
// written.
int FtpLogin(CommandContext& ctx) {
    if (ctx.ParamCount() < 3)
        return ctx.Fail(kMacroErrorNotEnoughParameters, "needs a server, a user and a password");
    const bool passive = EqualsNoCase(ctx.Word(4), "Passive");
    std::string password = PlainPassword(ctx.Param(3));
    const int result =
        RunFtp(ctx, [&] { return Ftp_Login(ctx.Word(1), ctx.Word(2), password, passive ? 1 : 0); });
    password.assign(password.size(), '\0');
    return result;
}

int FtpLogout(CommandContext& ctx) {
    return RunFtp(ctx, [] { return Ftp_Logout(); });
}

template <int (*Call)(const std::string&)>
int OnePath(CommandContext& ctx) {
    return RunFtp(ctx, [&] { return Call(ctx.Param(1)); });
}

int FtpRenameFile(CommandContext& ctx) {
    return RunFtp(ctx, [&] { return Ftp_RenameFile(ctx.Param(1), ctx.Param(2)); });
}

int FtpGetDirectory(CommandContext& ctx) {
    std::string directory;
    if (!RunFtp(ctx, [&] { return Ftp_GetDirectory(directory); })) return 0;
    StoreResult(ctx, 1, directory);
    return 1;
}

int LocalPathMissing(const CommandContext& ctx, int n) {
    COVEngine::OVLogError("%s: the drive of %s is not mapped", ctx.CommandName().c_str(),
                          ctx.Param(n).c_str());
    return 0;
}

int FtpDownloadFile(CommandContext& ctx) {
    const std::optional<std::string> local = PathParam(ctx, 2);
    if (!local) return LocalPathMissing(ctx, 2);
    return RunFtp(ctx, [&] { return Ftp_DownloadFile(ctx.Param(1), *local); });
}

int FtpUploadFile(CommandContext& ctx) {
    const std::optional<std::string> local = PathParam(ctx, 1);
    if (!local) return LocalPathMissing(ctx, 1);
    return RunFtp(ctx, [&] { return Ftp_UploadFile(*local, ctx.Param(2)); });
}

int FtpGetFirstFile(CommandContext& ctx) {
    std::string name;
    if (!RunFtp(ctx, [&] { return Ftp_GetFirstFileInDirectory(ctx.Param(1), name); })) return 0;
    StoreResult(ctx, 2, name);
    return 1;
}

int FtpGetNextFile(CommandContext& ctx) {
    std::string name;
    if (!RunFtp(ctx, [&] { return Ftp_GetNextFileInDirectory(name); })) return 0;
    StoreResult(ctx, 1, name);
    return 1;
}

// TRUE for a directory; FALSE for a file, and without a search entry
// (which is also logged).
int FtpIsDirectory(CommandContext& ctx) {
    if (!Ftp_Available()) return ctx.Fail(kMacroErrorUnsupported, Ftp_LastError());
    FtpListEntry entry;
    if (!Ftp_GetFileProperties(entry)) return Failed(ctx);
    return entry.isDirectory ? 1 : 0;
}

int FtpGetFileSize(CommandContext& ctx) {
    std::uint64_t size = 0;
    if (!RunFtp(ctx, [&] { return Ftp_GetFileSize(size); })) return 0;
    StoreResult(ctx, 1, std::to_string(size));
    return 1;
}

int FtpUseTransferMode(CommandContext& ctx) {
    Ftp_UseAsciiTransfer(EqualsNoCase(ctx.Word(1), "Ascii") ? 1 : 0);
    return 1;
}

// atol's reading; a port outside 1 to 65535 fails at the next login (it
// is never wrapped into that range).
int FtpUsePort(CommandContext& ctx) {
    constexpr long long kMaxPort = 65535;
    const long long port = Atoi64Like(ctx.Param(1));
    Ftp_UsePort(port >= 0 && port <= kMaxPort ? static_cast<int>(port) : -1);
    return 1;
}

}  // namespace

int FtpGetFileProperty(CommandContext& ctx);

void RegisterFtpCommands(DispatchTable& table) {
    table.Register(kCmdFtpLogin, FtpLogin);
    table.Register(kCmdFtpLogout, FtpLogout);
    table.Register(kCmdFtpCreateDirectory, OnePath<Ftp_CreateDirectory>);
    table.Register(kCmdFtpRemoveDirectory, OnePath<Ftp_RemoveDirectory>);
    table.Register(kCmdFtpChangeDirectory, OnePath<Ftp_ChangeDirectory>);
    table.Register(kCmdFtpDeleteFile, OnePath<Ftp_DeleteFile>);
    table.Register(kCmdFtpRenameFile, FtpRenameFile);
    table.Register(kCmdFtpGetDirectory, FtpGetDirectory);
    table.Register(kCmdFtpDownloadFile, FtpDownloadFile);
    table.Register(kCmdFtpUploadFile, FtpUploadFile);
    table.Register(kCmdFtpGetFirstFile, FtpGetFirstFile);
    table.Register(kCmdFtpGetNextFile, FtpGetNextFile);
    table.Register(kCmdFtpIsDirectory, FtpIsDirectory);
    table.Register(kCmdFtpGetFileSize, FtpGetFileSize);
    table.Register(kCmdFtpGetFileProperty, FtpGetFileProperty);
    table.Register(kCmdFtpUseTransferMode, FtpUseTransferMode);
    table.Register(kCmdFtpUsePort, FtpUsePort);
}
