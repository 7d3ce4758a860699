// DownloadFile(url, file[, exists]): downloads an http, https or ftp URL into
// a file through the download action, showing the download window (with
// Cancel) when a display is there; without one nothing is shown and the
// result is the same. The third parameter (required) says what happens to a
// file already there: "Fail" (FALSE, the file untouched), "Overwrite" or
// "Rename" (the old file is kept as "name (1).ext", the first free number). The new file replaces
// the old one only once it is complete: a failed or cancelled download changes nothing. Every
// failure answers FALSE with its reason in the error log.
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "commands/dispatch.h"
#include "commands/file_support.h"
#include "common/text_case.h"
#include "engine/dialog_host.h"
#include "scheduler/actions/internet_download_file.h"

namespace {

// How often the window shows the bytes so far and looks at its Cancel button.
constexpr auto kWindowUpdateInterval = std::chrono::milliseconds(50);

struct ExistingWord {
    const char* word;
    ExistingTarget existing;
};
constexpr ExistingWord kExistingWords[] = {
    {"Fail", ExistingTarget::kKeep},
    {"Overwrite", ExistingTarget::kReplace},
    {"Rename", ExistingTarget::kMoveAside},
};

std::optional<ExistingTarget> ExistingParam(const CommandContext& ctx) {
    for (const ExistingWord& named : kExistingWords)
        if (EqualsNoCase(ctx.Word(3), named.word)) return named.existing;
    ctx.Fail(kMacroErrorIllegalParameter,
             "the third parameter is \"" + ctx.Word(3) + "\", not Fail, Overwrite or Rename");
    return std::nullopt;
}

int Failed(const CommandContext& ctx, const std::string& error) {
    COVEngine::OVLogError("%s: %s", ctx.CommandName().c_str(), error.c_str());
    return 0;
}

// Runs the download on a worker thread while this (the macro's) thread
// keeps the window up to date and passes its Cancel on. The download ends
// by itself: its time-outs, a stop request, or the Cancel.
void RunShowingProgress(CInternetDownloadFile& download, IDialogHost& host) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        download.Run();
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_one();
    });
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, kWindowUpdateInterval, [&] { return done; })) {
        lock.unlock();
        host.DownloadUpdate(download.BytesReceived(), download.BytesTotal());
        if (host.DownloadCancelled()) download.SetAbort(1);
        lock.lock();
    }
    lock.unlock();
    worker.join();
}

int DownloadFile(CommandContext& ctx) {
    if (ctx.ParamCount() < 3)
        return ctx.Fail(kMacroErrorNotEnoughParameters,
                        "needs a URL, a file and Fail, Overwrite or Rename");
    const std::optional<ExistingTarget> existing = ExistingParam(ctx);
    if (!existing) return 0;
    const std::optional<std::string> file = PathParam(ctx, 2);
    if (!file || file->empty())
        return Failed(ctx, "no file to download to: \"" + ctx.Param(2) + "\"");
    if (*existing == ExistingTarget::kKeep && access(file->c_str(), F_OK) == 0)
        return Failed(ctx, *file + " exists already; nothing was downloaded");
    CInternetDownloadFile download;
    download.SetURL(ctx.Param(1));
    download.SetFileName(*file);
    download.SetExisting(*existing);
    IDialogHost& host = GetDialogHost();
    const bool windowed = ShowsWindows(host);
    if (windowed) host.DownloadShow(UrlForDisplay(ctx.Param(1)), *file);
    RunShowingProgress(download, host);
    if (windowed) host.DownloadHide();
    if (download.GetLastResult() == CInternetDownloadFile::kNoTransport)
        return ctx.Fail(kMacroErrorUnsupported, download.GetProblem());
    if (download.GetLastResult() != CInternetDownloadFile::kSuccess)
        return Failed(ctx, download.GetLastResult() == CInternetDownloadFile::kAborted
                               ? "the download of " + UrlForDisplay(ctx.Param(1)) + " was cancelled"
                               : download.GetProblem());
    return 1;
}

}  // namespace

void RegisterDownloadsCommands(DispatchTable& table) {
    table.Register(kCmdDownloadFile, DownloadFile);
}
