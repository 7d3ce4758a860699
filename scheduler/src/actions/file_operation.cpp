/*
 * Runs the scheduled move, copy, delete or rename of files. Run checks the stored operation. Carry
 * refuses flags outside kSupportedFlags and turns every stored source and destination name into a
 * native path. CarryPairs derives the step options from the flags and hands each source, expanded
 * by its wildcard, to the fileop steps. The first failing step ends the work and leaves an
 * errno-style code plus a reason in `why`, which Run maps to the stored result and logs.
 */
#include "scheduler/actions/file_operation.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "actions/file_operation_steps.h"
#include "common/drive_map.h"
#include "platform/atomic_file.h"
#include "platform/stop_request.h"
#include "platform/win_error.h"

VESK_IMPLEMENT_SERIAL(CFileOperation, CBaseAction, 1);

namespace {

// Gives the verb for Run's log line. Run only calls it after the range check, so the default
// branch is reached only for kRename.
const char* OperationWord(int operation) {
    switch (operation) {
        case CFileOperation::kMove:
            return "move";
        case CFileOperation::kCopy:
            return "copy";
        case CFileOperation::kDelete:
            return "delete";
        default:
            return "rename";
    }
}

// Uses stat, which follows links, so a link to a directory counts as a directory.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Maps a step's code to the stored result. EEXIST and a stop get this class's own codes, a
// non-regular file or EISDIR reads as access denied, ENOTSUP reads as not supported, and every
// other value goes through platform::ErrorFromErrno.
std::uint32_t ResultOf(int error) {
    switch (error) {
        case EEXIST:
            return CFileOperation::kErrorAlreadyExists;
        case platform::kErrorReadStopped:
            return CFileOperation::kErrorCancelled;
        case platform::kErrorNotRegularFile:
        case EISDIR:
            return platform::kErrorAccessDenied;
        case ENOTSUP:
            return platform::kErrorNotSupported;
        default:
            return platform::ErrorFromErrno(error);
    }
}

// Builds the reason as "<what>: <text>". EEXIST (refused by the collision rule) and EISDIR
// (refused without recursion) get plain words; every other code gets the platform's description.
std::string WhyText(int error, const std::string& what) {
    return what + ": " +
           (error == EEXIST   ? "it exists and no flag allows replacing or renaming"
            : error == EISDIR ? "a directory, and the operation does not recurse"
                              : platform::DescribeFileError(error));
}

}  // namespace

std::string CFileOperation::GetDescription() const {
    switch (m_nOperation) {
        case kMove:
            return "Move files";
        case kCopy:
            return "Copy files";
        case kDelete:
            return "Delete files";
        case kRename:
            return "Rename files";
        default:
            return "File Operation";
    }
}

// Zero means success and kNotRun means the action never ran; any other code reads as an error.
std::string CFileOperation::GetLastResultAsString() const {
    if (m_dwResult == 0) return "Success";
    return m_dwResult == kNotRun ? "None" : "Error";
}

// The field order is the stored format: base class, version 1, operation, flags, sources,
// destinations. Reading and writing both depend on it.
void CFileOperation::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.Int(m_nOperation);
    ar.Word(m_wFileOpFlags);
    ar.StringList(m_aSourceFiles);
    ar.StringList(m_aDestinationFiles);
}

void CFileOperation::Run() {
    // Any value outside kMove..kRename is refused here, before any file is touched.
    if (m_nOperation < kMove || m_nOperation > kRename) {
        m_dwResult = platform::kErrorInvalidParameter;
        LogError("No defined file operation");
        return;
    }
    std::string why;
    const int error = Carry(why);
    // The result is always overwritten, so a success also clears an earlier error code.
    m_dwResult = ResultOf(error);
    if (error != 0)
        LogError(std::string("Error during ") + OperationWord(m_nOperation) +
                 " file operation. Error: " + std::to_string(m_dwResult) + " (" + why + ")");
}

namespace {

// Moves or copies expanded items to one destination. `why` refers to the caller's reason text, so
// a failure here reaches Run's log line.
struct Transfer {
    bool move = false;
    const fileop::StepOptions& options;
    std::string& why;

    // The items go to `destination`: into it when it is a directory, when
    // there are several, or when a wildcard named them; else to that name.
    int To(const std::vector<std::string>& items, const std::string& destination,
           bool intoDirectory) const {
        // Example: a single "a.txt" sent to "out", where "out" is no directory, is renamed to
        // "out". Two items, a wildcard source, or an existing directory "out" make it "out/a.txt"
        // instead.
        intoDirectory = intoDirectory || items.size() > 1 || IsDirectory(destination);
        std::error_code ec;
        // create_directories can return false without an error, for instance when the name exists
        // as a file. That case is reported as ENOTDIR.
        if (intoDirectory && !IsDirectory(destination) &&
            !std::filesystem::create_directories(destination, ec)) {
            why = WhyText(ec ? ec.value() : ENOTDIR, destination);
            return ec ? ec.value() : ENOTDIR;
        }
        // The first failing item stops the loop, and the items before it stay moved or copied.
        for (const std::string& item : items) {
            const std::string target =
                intoDirectory ? destination + "/" + fileop::BaseName(item) : destination;
            const int error = move ? fileop::MoveItem(item, target, options)
                                   : fileop::CopyItem(item, target, options);
            if (error != 0) {
                why = WhyText(error, item + " to " + target);
                return error;
            }
        }
        return 0;
    }
};

// Deletes in the given order and stops at the first failure; the items already deleted stay
// deleted.
int DeleteAll(const std::vector<std::string>& items, const fileop::StepOptions& options,
              std::string& why) {
    for (const std::string& item : items)
        if (const int error = fileop::DeleteItem(item, options); error != 0) {
            why = WhyText(error, item);
            return error;
        }
    return 0;
}

// A new name without a directory stays beside the old one.
std::string BesideSource(const std::string& source, const std::string& name) {
    // Example: source "/data/in/a.txt" with name "b.txt" gives "/data/in/b.txt". A name containing
    // "/" is used as given, and so is any name when the source has no directory part.
    const std::size_t slash = source.rfind('/');
    if (name.find('/') != std::string::npos || slash == std::string::npos) return name;
    return source.substr(0, slash + 1) + name;
}

}  // namespace

int CFileOperation::Carry(std::string& why) const {
    // Any bit outside kSupportedFlags is reported in hex, and nothing is translated or touched.
    if (const unsigned unsupported = m_wFileOpFlags & ~kSupportedFlags; unsupported != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "flags 0x%04X have no meaning here", unsupported);
        why = text;
        return ENOTSUP;
    }
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    // Both lists go through the same steps: TranslateString, then NativePath. An empty translation
    // or a name with no native path ends with ENOENT before any file work starts.
    for (auto [from, into] :
         {std::pair{&m_aSourceFiles, &sources}, std::pair{&m_aDestinationFiles, &destinations}}) {
        for (const std::string& name : *from) {
            const std::string translated = TranslateString(name, false);
            const std::optional<std::string> path = NativePath(translated);
            if (!path || translated.empty()) {
                why = "no such path: \"" + translated + "\"";
                return ENOENT;
            }
            into->push_back(*path);
        }
    }
    // Destinations may still be empty here; CarryPairs checks the counts against the operation.
    if (sources.empty()) {
        why = "no source files";
        return EINVAL;
    }
    return CarryPairs(sources, destinations, why);
}

int CFileOperation::CarryPairs(const std::vector<std::string>& sources,
                               const std::vector<std::string>& destinations,
                               std::string& why) const {
    fileop::StepOptions options;
    // kRenameOnCollision wins when both flags are set. With neither flag, an existing target is
    // refused.
    options.collision = (m_wFileOpFlags & kRenameOnCollision) ? fileop::Collision::kRename
                        : (m_wFileOpFlags & kNoConfirmation)  ? fileop::Collision::kReplace
                                                              : fileop::Collision::kRefuse;
    options.recursive = (m_wFileOpFlags & kNoRecursion) == 0;
    options.filesOnly = (m_wFileOpFlags & kFilesOnly) != 0;
    // The steps ask this between items; it captures `this`, so the options must not outlive the
    // action.
    options.stopping = [this] { return IsAbort() != 0 || platform::StopRequested(); };
    const bool paired = m_nOperation == kRename || (m_wFileOpFlags & kMultiDestFiles) != 0;
    // Example: paired with 3 sources needs 3 destinations; an unpaired move or copy needs exactly
    // 1; delete ignores the destinations.
    if (m_nOperation != kDelete && destinations.size() != (paired ? sources.size() : 1)) {
        why = std::to_string(sources.size()) + " source(s) and " +
              std::to_string(destinations.size()) + " destination(s) do not pair up";
        return EINVAL;
    }
    // Rename counts as a move, so it goes through MoveItem as well.
    const Transfer transfer{m_nOperation != kCopy, options, why};
    std::vector<std::string> gathered;  // a move or copy to one destination
    bool gatheredWildcards = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i];
        const bool wildcards = fileop::HasWildcards(source);
        // Checked before expansion, so a rename with a wildcard source touches nothing.
        if (m_nOperation == kRename && wildcards) {
            why = source + ": a new name is given to one file at a time";
            return EINVAL;
        }
        std::vector<std::string> items;
        if (const int error = fileop::ExpandSource(source, options, items); error != 0) {
            why = WhyText(error, source);
            return error;
        }
        int error = 0;
        if (m_nOperation == kDelete) {
            error = DeleteAll(items, options, why);
        } else if (m_nOperation == kRename) {
            // Passing false sends the single item to the new name, unless that name is an existing
            // directory, in which case the item goes into it.
            error = transfer.To(items, BesideSource(source, destinations[i]), false);
        } else if (paired) {
            error = transfer.To(items, destinations[i], wildcards);
        } else {
            // Unpaired items are gathered so that one To call gets them all; more than one item
            // then makes the destination a directory.
            gathered.insert(gathered.end(), items.begin(), items.end());
            gatheredWildcards = gatheredWildcards || wildcards;
        }
        if (error != 0) return error;
    }
    // In unpaired mode the front destination is the only one.
    return gathered.empty() ? 0 : transfer.To(gathered, destinations.front(), gatheredWildcards);
}
