// The network commands: Ping, OpenWebPage, NotecasterMessage and the
// dial-up and browser-cache commands. A failure answers FALSE and logs its
// reason (as data: a reason never becomes a format string).
#include "commands/dispatch.h"
#include "common/internet_dial.h"
#include "common/ping.h"
#include "common/text_case.h"
#include "common/web_page.h"
#include "engine/ov_engine.h"
#include "scheduler/actions/notecaster_message.h"

namespace {

constexpr const char* kNoBrowserCache =
    "there is no shared browser cache or history on Linux: each browser keeps its own, "
    "so nothing was removed";

// The reason goes in through "%s", and the result is always 0, so handlers can return Failed
// directly.
int Failed(const CommandContext& ctx, const std::string& reason) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), reason.c_str());
    return 0;
}

void StoreReply(const PingReply& reply) {
    COVEngine::SaveVariable(ovvar::kResponder, reply.responder);
    COVEngine::SaveVariable(ovvar::kDestination, reply.destination);
    COVEngine::SaveVariable(ovvar::kTtl, std::to_string(reply.ttl));
    COVEngine::SaveVariable(ovvar::kMilliseconds, std::to_string(reply.milliseconds));
}

int Ping(CommandContext& ctx) {
    // With fewer than two parameters this is a macro error, not just a FALSE answer.
    if (ctx.ParamCount() < 2)
        return ctx.Fail(kMacroErrorNotEnoughParameters, "needs a host and a time-out");
    // A time-out outside 0 to kParamWordMax gives nullopt, and Ping answers FALSE without pinging.
    const std::optional<long long> timeoutMs = ctx.ParamNumber(2, 0, kParamWordMax);
    if (!timeoutMs) return 0;
    CPing ping;
    if (!ping.Ping(ctx.Param(1).c_str(), static_cast<unsigned long>(*timeoutMs)))
        return Failed(ctx, ping.GetLastError());
    // The reply variables are written only when the third word is TRUE in any case; otherwise a
    // successful ping leaves them as they were.
    if (ctx.ParamCount() >= 3 && EqualsNoCase(ctx.Word(3), "TRUE")) StoreReply(ping.GetReply());
    return 1;
}

int OpenWebPageCommand(CommandContext& ctx) {
    const WebPageResult result = OpenWebPage(ctx.Param(1));
    return result.ok ? 1 : Failed(ctx, result.problem);
}

int NotecasterMessage(CommandContext& ctx) {
    CNotecasterMessage action;
    action.SetComputer(ctx.Param(1));
    action.SetMessage(ctx.Param(2));
    // The answer depends only on the raw result code after Run; only kSent counts as success.
    action.Run();
    // The action has logged its failure already.
    return action.GetRawResult() == CNotecasterMessage::kSent ? 1 : 0;
}

int InternetDial(CommandContext& ctx) {
    const std::string name = ctx.Word(1);
    // An empty name, or "Default" in any case, passes nullptr so that the default connection is
    // dialled.
    const bool useDefault = name.empty() || EqualsNoCase(name, "Default");
    const DialResult result = SafeInternetDialup(useDefault ? nullptr : name.c_str());
    if (result.ok) return 1;
    // A failed dial logs two lines: the result code in hexadecimal, then the reason through
    // Failed.
    COVEngine::OVLogError(
        useDefault ? "Error during autodial: 0x%08X" : "Error during dial: 0x%08X", result.code);
    return Failed(ctx, result.problem);
}

int InternetHangup(CommandContext& ctx) {
    const DialResult result = SafeInternetHangup();
    return result.ok ? 1 : Failed(ctx, result.problem);
}

int IsInternetConnected(CommandContext& ctx) {
    const DialResult result = SafeInternetIsConnected();
    // Any problem text is logged and answers FALSE. Without a problem the answer follows
    // result.ok, so "not connected" is a quiet FALSE.
    if (!result.problem.empty()) return Failed(ctx, result.problem);
    return result.ok ? 1 : 0;
}

int NoBrowserCache(CommandContext& ctx) {
    // Both purge commands share this handler, which always fails with the fixed explanation.
    return Failed(ctx, kNoBrowserCache);
}

}  // namespace

void RegisterNetworkCommands(DispatchTable& table) {
    table.Register(kCmdPing, Ping);
    table.Register(kCmdOpenWebPage, OpenWebPageCommand);
    table.Register(kCmdNotecasterMessage, NotecasterMessage);
    table.Register(kCmdInternetDial, InternetDial);
    table.Register(kCmdInternetHangup, InternetHangup);
    table.Register(kCmdIsInternetConnected, IsInternetConnected);
    table.Register(kCmdPurgeCache, NoBrowserCache);
    table.Register(kCmdPurgeHistory, NoBrowserCache);
}
