#pragma once
// The command line of tidewatch:
//   tidewatch [--grace=<seconds>] <file>     run the schedule in the foreground
//   tidewatch <file> /run:<id>               run one task, exit with its result
//   tidewatch --list [--format=toml|json] <file>   print the tasks
//   tidewatch --export <file.tdw>            print the schedule as TOML
//   tidewatch --import <file.toml> <file.tdw>     write the schedule of a TOML file
//   tidewatch <file> --add <trigger> <action> [--description TEXT]
//   tidewatch <file> --set <id> <key>=<value> | --enable <id> | --disable <id> | --remove <id>
//   tidewatch --reload <file>                tell a running daemon to read the file again
//   tidewatch --soap[=ADDR:PORT] [--soap-cert=PEM --soap-key=PEM] <file>
//                                            run it and serve it to remote schedulers
//   tidewatch --remote=URL [--soap-cert=PEM] (--list | --add ... | --set ... | --enable ...)
//                                            the same on a schedule served elsewhere
//   tidewatch --set-control-password         store the remote-control password read from stdin
//   tidewatch [--control[=ADDR:PORT]] [--finger[=ADDR:PORT]] <file>   run, controllable
#include <cstdint>
#include <string>

namespace tidewatch {

enum class Mode {
    run,
    runTask,
    list,
    exportText,
    importText,
    add,
    set,
    enable,
    disable,
    remove,
    reload,
    setControlPassword
};

// Where a service of the daemon listens; loopback unless an address is
// given ("ADDR:PORT", "ADDR" or ":PORT"; port 0 picks a free one).
struct Endpoint {
    bool enabled = false;
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
};

enum class ListFormat { table, toml, json };

// The task --add makes: one trigger option and one action option.
struct AddRequest {
    std::string every;
    std::string daily;
    std::string weekdays;
    std::string once;
    std::string whenFile;
    bool atStart = false;
    std::string run;
    std::string macro;
    std::string description;
};

struct Options {
    Mode mode = Mode::run;
    std::string file;
    // --import: the TOML file read.
    std::string textFile;
    int taskId = 0;
    // --set: "key=value".
    std::string setting;
    AddRequest add;
    ListFormat format = ListFormat::table;
    // How long running tasks may go on after a stop request before they are
    // aborted.
    int graceSeconds = 10;
    // --soap: serve the schedule over SOAP on this address ("" when not).
    bool soap = false;
    std::string soapAddress;
    std::string soapCertificate;
    std::string soapKey;
    // --remote: the service whose schedule the command is about, instead
    // of a file (--soap-cert then names the certificate to trust).
    std::string remoteUrl;
    // The control protocol (default port 19111) and the finger service
    // (default port 79).
    Endpoint control;
    Endpoint finger;
};

// Reads "ADDR:PORT", "ADDR" or ":PORT" (an IPv4 address) over `endpoint`,
// whose port stays when none is given; false with `error` set.
bool ParseEndpoint(const std::string& text, Endpoint& endpoint, std::string& error);

// False with `error` set for a command line that means nothing.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

inline constexpr const char* kUsage =
    "usage: tidewatch [--grace=<seconds>] <schedule.tdw>\n"
    "       tidewatch <schedule.tdw> /run:<task id>\n"
    "       tidewatch --list [--format=toml|json] <schedule.tdw>\n"
    "       tidewatch --export <schedule.tdw> > <schedule.toml>\n"
    "       tidewatch --import <schedule.toml> <schedule.tdw>\n"
    "       tidewatch <schedule.tdw> --add (--every 10m | --daily 09:00 | --once 2027-01-01T08:00\n"
    "                 | --at-start | --when-file PATH) [--weekdays mon-fri]\n"
    "                 (--run COMMAND | --macro FILE.ov) [--description TEXT]\n"
    "       tidewatch <schedule.tdw> --set <id> <key>=<value>\n"
    "       tidewatch <schedule.tdw> (--enable | --disable | --remove) <id>\n"
    "       tidewatch --reload <schedule.tdw>\n"
    "       tidewatch --soap[=ADDR:PORT] [--soap-cert=CERT.pem --soap-key=KEY.pem] <schedule.tdw>\n"
    "       tidewatch --remote=URL [--soap-cert=CERT.pem] (--list | --add ...\n"
    "                 | --set <id> <key>=<value> | (--enable | --disable | --remove) <id>)\n"
    "                 (the password in $TIDEWATCH_PASSWORD)\n"
    "       tidewatch [--control[=ADDR:PORT]] [--finger[=ADDR:PORT]] <schedule.tdw>\n"
    "       tidewatch --set-control-password < file-with-the-password\n";

}  // namespace tidewatch
