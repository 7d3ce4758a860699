// Setting the default printer, reading a printer's state and jobs, and
// printing a file, through the CUPS client library.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/printers.h"
#include "cups_client.h"

namespace {

// These name the IPP printer-state values that TranslatePrinterState switches on; the state
// arrives as decimal text in ReadPrinterState.
constexpr int kStateIdle = IPP_PSTATE_IDLE;
constexpr int kStateProcessing = IPP_PSTATE_PROCESSING;
constexpr int kStateStopped = IPP_PSTATE_STOPPED;

bool NoLibrary(std::string& error) {
    error = "the print client library (libcups) is not installed";
    return false;
}

bool NoSuchPrinter(const CupsClient& cups, const std::string& name, std::string& error) {
    // The library's last error is appended so its reason shows beside the name.
    error = "no printer named \"" + name + "\" (" + cups.LastError() + ")";
    return false;
}

bool Unreachable(const ServerConnection& server, std::string& error) {
    error = "cannot reach the print server " + server.Server();
    return false;
}

// The server's own record of one destination, freed with the object.
class NamedDestination {
  public:
    NamedDestination(const CupsClient& cups, const ServerConnection& server,
                     const std::string& fullName)
        : m_cups(cups) {
        // A name whose printer part is empty leaves m_dest null, which WithPrinter reports as no
        // such printer.
        const auto [name, instance] = SplitDestinationName(fullName);
        if (name.empty()) return;
        // A null instance asks for the printer's base destination rather than a named instance.
        m_dest = m_cups.getNamedDest(server.Get(), name.c_str(),
                                     instance.empty() ? nullptr : instance.c_str());
    }
    ~NamedDestination() {
        // The record is freed as a one-element array, the form in which the single destination was
        // returned.
        if (m_dest) m_cups.freeDests(1, m_dest);
    }
    NamedDestination(const NamedDestination&) = delete;
    NamedDestination& operator=(const NamedDestination&) = delete;

    const cups_dest_t* Get() const { return m_dest; }

  private:
    const CupsClient& m_cups;
    cups_dest_t* m_dest = nullptr;
};

// A file the server can be handed: a readable regular file.
bool CheckPrintable(const std::string& path, std::string& error) {
    struct stat info {};
    // stat alone would pass a file the process cannot read, so access also checks read permission;
    // errno comes from whichever call failed.
    if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    return true;
}

}  // namespace

bool DPSetDefaultPrinter(const std::string& name, std::string& error) {
    const CupsClient& cups = Cups();
    if (!cups.Usable()) return NoLibrary(error);
    {
        const ServerConnection server(cups);
        if (!server.Get()) return Unreachable(server, error);
        Destinations dests(cups, server);
        cups_dest_t* chosen = dests.Find(name);
        if (!chosen) return NoSuchPrinter(cups, name, error);
        // All flags are cleared before the chosen one is set, so exactly one destination is marked
        // default when the list is saved.
        for (cups_dest_t& dest : dests) dest.is_default = 0;
        chosen->is_default = 1;
        // The whole list is written back, and a nonzero result is a failure.
        if (cups.setDests(server.Get(), dests.Count(), dests.begin()) != 0) {
            error = "could not save the default printer: " + cups.LastError();
            return false;
        }
    }
    // PRINTER, LPDEST or a user's own file may still name another one.
    const std::string now = DPGetDefaultPrinter();
    // When the read-back name differs, the save itself succeeded, but the caller is told which
    // name still takes effect.
    if (now != name) {
        error =
            "the default printer is still \"" + now + "\" (set by LPDEST, PRINTER or lpoptions)";
        return false;
    }
    return true;
}

// Any code outside the three states reads as Unknown, including the 0 that atoi returns for text
// it cannot parse.
std::string TranslatePrinterState(int code) {
    switch (code) {
        case kStateIdle:
            return "Ready";
        case kStateProcessing:
            return "Printing";
        case kStateStopped:
            return "Stopped";
        default:
            return "Unknown";
    }
}

namespace {

// Opens the print server and the named printer, then lets `read` ask about
// it; false with `error` set when the library, the server or the printer is
// missing.
template <typename Read>
bool WithPrinter(const std::string& name, std::string& error, Read&& read) {
    const CupsClient& cups = Cups();
    if (!cups.Usable()) return NoLibrary(error);
    // server and dest live until read returns, so the lambda may use both.
    const ServerConnection server(cups);
    if (!server.Get()) return Unreachable(server, error);
    const NamedDestination dest(cups, server, name);
    if (!dest.Get()) return NoSuchPrinter(cups, name, error);
    // The lambda's result becomes the function's result, and the lambda sets error itself on
    // failure.
    return read(cups, server, *dest.Get());
}

}  // namespace

bool ReadPrinterState(const std::string& name, PrinterState& state, std::string& error) {
    return WithPrinter(
        name, error, [&](const CupsClient& cups, const ServerConnection&, const cups_dest_t& dest) {
            // The state is one of the destination's options, read as text under the name
            // printer-state.
            const char* value = cups.getOption("printer-state", dest.num_options, dest.options);
            if (!value) {
                error = "the print server gave no state for \"" + name + "\"";
                return false;
            }
            state.code = std::atoi(value);
            state.text = TranslatePrinterState(state.code);
            return true;
        });
}

bool CountPrinterJobs(const std::string& name, int& jobs, std::string& error) {
    return WithPrinter(
        name, error,
        [&](const CupsClient& cups, const ServerConnection& server, const cups_dest_t& dest) {
            // The 0 asks for every user's jobs, not only this user's. The list the library
            // allocates is freed at once, since only the count is kept.
            cups_job_t* list = nullptr;
            const int count =
                cups.getJobs(server.Get(), &list, dest.name, 0, CUPS_WHICHJOBS_ACTIVE);
            if (list) cups.freeJobs(count, list);
            // A negative count is the library's error result, checked only after the list has been
            // freed.
            if (count < 0) {
                error = "could not read the jobs of \"" + name + "\": " + cups.LastError();
                return false;
            }
            jobs = count;
            return true;
        });
}

bool PrintFileOnDefault(const std::string& path, int& job, std::string& error) {
    const CupsClient& cups = Cups();
    if (!cups.Usable()) return NoLibrary(error);
    if (!CheckPrintable(path, error)) return false;
    const ServerConnection server(cups);
    if (!server.Get()) return Unreachable(server, error);
    Destinations dests(cups, server);
    const cups_dest_t* target = nullptr;
    // The last destination flagged as default is taken; after DPSetDefaultPrinter only one carries
    // the flag.
    for (const cups_dest_t& dest : dests)
        if (dest.is_default) target = &dest;
    if (!target) {
        error = "there is no default printer";
        return false;
    }
    // The title is the part after the last slash. With no slash, npos + 1 wraps to 0 and the whole
    // path becomes the title.
    const std::string title = path.substr(path.find_last_of('/') + 1);
    job = cups.printFile(server.Get(), target->name, path.c_str(), title.c_str(),
                         target->num_options, target->options);
    // A job number of 0 or less means the server refused the file.
    if (job <= 0) {
        error = "\"" + NameOf(*target) + "\" refused " + path + ": " + cups.LastError();
        return false;
    }
    return true;
}
