/*
 * Turns the command line into an Options value in two stages. A Parser walks the arguments once:
 * each one is offered in turn to the command words, the --add options, the service options and the
 * remaining flags, and anything none of them claims is kept as a file name. Finish then checks the
 * combination as a whole, picks the schedule file (and the TOML file for --import) from the
 * collected names, and turns a /run: request into Mode::runTask. Any failure puts a message in
 * `error` and returns false, possibly with `options` already partly filled. ParseEndpoint reads
 * the "=ADDR:PORT" part of --control and --finger.
 */
#include "options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "common/text_case.h"
#include "scheduler/remote/soap_http_server.h"

namespace tidewatch {
namespace {

// The largest --grace value: one day in seconds.
constexpr long kMaxGraceSeconds = 86400;
// Digit strings longer than this are rejected before strtol sees them.
constexpr std::size_t kMaxNumberDigits = 10;
constexpr long kMaxPort = 65535;
// Defaults written into the endpoint each time --control or --finger is given.
constexpr std::uint16_t kControlPort = 19111;
constexpr std::uint16_t kFingerPort = 79;

// A whole decimal number in [low, high], nothing else.
bool ParseNumber(const std::string& text, long low, long high, int& value) {
    // Signs and spaces fail the digit loop, so strtol only sees plain digits: "+5", "-1" and " 5"
    // are refused, while "007" reads as 7.
    if (text.empty() || text.size() > kMaxNumberDigits) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    // errno catches a value beyond long; the range check then keeps the number inside [low, high],
    // so the cast to int is exact whenever high is at most INT_MAX.
    if (errno != 0 || n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

// Prefix test through EqualsNoCase, used for the /run: option.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Holds the parse in progress: `args` are copies of argv without the program name, `next` indexes
// the first unread argument, `files` collects the unclaimed arguments in order, and `haveRun`
// records /run: so that Finish can check it against the other commands before changing the mode.
struct Parser {
    std::vector<std::string> args;
    std::size_t next = 0;
    Options& options;
    std::string& error;
    std::vector<std::string> files;
    bool haveRun = false;

    // Always returns false, so a caller can write `return Fail(...)`.
    bool Fail(const std::string& message) {
        error = message;
        return false;
    }

    // Takes the next argument whatever it looks like: "--description --list" stores "--list" as
    // the description.
    bool Value(const std::string& option, std::string& value) {
        if (next >= args.size()) return Fail(option + " needs a value");
        value = args[next++];
        return true;
    }

    // The mode starts as run, so a second command word fails here; run itself is never named, it
    // is what is left when no command is given.
    bool SetMode(Mode mode) {
        if (options.mode != Mode::run) return Fail("give one command at a time");
        options.mode = mode;
        return true;
    }

    // Task ids here run from 1 to INT_MAX, so "--enable 0" is refused.
    bool TaskCommand(const std::string& option, Mode mode) {
        std::string id;
        if (!SetMode(mode) || !Value(option, id)) return false;
        if (!ParseNumber(id, 1, INT_MAX, options.taskId)) return Fail("invalid task id: " + id);
        return true;
    }

    // The options of --add; false when `arg` is none of them.
    bool AddOption(const std::string& arg, bool& handled) {
        AddRequest& add = options.add;
        // Each name points at the field it fills; a repeated option overwrites the earlier value.
        const std::pair<const char*, std::string*> valued[] = {
            {"--every", &add.every},        {"--daily", &add.daily},
            {"--weekdays", &add.weekdays},  {"--once", &add.once},
            {"--when-file", &add.whenFile}, {"--run", &add.run},
            {"--macro", &add.macro},        {"--description", &add.description}};
        handled = true;
        for (const auto& [name, target] : valued)
            if (arg == name) return Value(arg, *target);
        if (arg == "--at-start") {
            add.atStart = true;
            return true;
        }
        handled = false;
        return true;
    }

    // --control and --finger, with or without "=ADDR:PORT".
    bool Service(const std::string& arg, bool& handled) {
        // Each service name points at its endpoint in `options`.
        const std::pair<const char*, Endpoint*> services[] = {{"--control", &options.control},
                                                              {"--finger", &options.finger}};
        for (const auto& [name, endpoint] : services) {
            const std::string option = name;
            // Only the bare name or the name followed by "=" matches, so "--controlx" goes on to
            // the later checks.
            if (arg != option && arg.rfind(option + "=", 0) != 0) continue;
            handled = true;
            endpoint->enabled = true;
            endpoint->port = endpoint == &options.control ? kControlPort : kFingerPort;
            if (arg == option) return true;
            std::string problem;
            if (!ParseEndpoint(arg.substr(option.size() + 1), *endpoint, problem))
                return Fail(option + ": " + problem);
            return true;
        }
        // `handled` is left as the caller set it, false.
        return true;
    }

    // Command words; the task commands also consume the id after them.
    bool Command(const std::string& arg, bool& handled) {
        handled = true;
        if (arg == "--set-control-password") return SetMode(Mode::setControlPassword);
        if (arg == "--list") return SetMode(Mode::list);
        if (arg == "--export") return SetMode(Mode::exportText);
        if (arg == "--import") return SetMode(Mode::importText);
        if (arg == "--add") return SetMode(Mode::add);
        if (arg == "--reload") return SetMode(Mode::reload);
        if (arg == "--enable") return TaskCommand(arg, Mode::enable);
        if (arg == "--disable") return TaskCommand(arg, Mode::disable);
        if (arg == "--remove") return TaskCommand(arg, Mode::remove);
        // --set takes two arguments: the id, then "key=value".
        if (arg == "--set") return TaskCommand(arg, Mode::set) && Value(arg, options.setting);
        handled = false;
        return true;
    }

    // The claimants are tried in a fixed order: command words, --add options, services, then the
    // prefixed flags; the first that handles the argument ends the search.
    bool One(const std::string& arg) {
        bool handled = false;
        if (!Command(arg, handled)) return false;
        if (handled) return true;
        if (!AddOption(arg, handled)) return false;
        if (handled) return true;
        if (!Service(arg, handled)) return false;
        if (handled) return true;
        if (arg.rfind("--format=", 0) == 0) {
            // Nine is the length of "--format=".
            const std::string format = arg.substr(9);
            if (format == "toml")
                options.format = ListFormat::toml;
            else if (format == "json")
                options.format = ListFormat::json;
            else if (format == "table")
                options.format = ListFormat::table;
            else
                return Fail("unknown list format: " + format + " (table, toml or json)");
        } else if (arg.rfind("--grace=", 0) == 0) {
            if (!ParseNumber(arg.substr(8), 0, kMaxGraceSeconds, options.graceSeconds))
                return Fail("invalid grace period: " + arg);
        } else if (arg == "--soap" || arg.rfind("--soap=", 0) == 0) {
            options.soap = true;
            // Both "--soap" and "--soap=" leave the address empty; the address is parsed here only
            // to check it, and the parsed result is dropped.
            options.soapAddress = arg.size() > 7 ? arg.substr(7) : "";
            soap::ServerOptions listen;
            if (!soap::ParseListenAddress(options.soapAddress, listen))
                return Fail("invalid --soap address: " + options.soapAddress +
                            " (ADDR:PORT, [IPV6]:PORT, ADDR or :PORT)");
        } else if (arg.rfind("--remote=", 0) == 0) {
            options.remoteUrl = arg.substr(9);
            if (options.remoteUrl.rfind("http://", 0) != 0 &&
                options.remoteUrl.rfind("https://", 0) != 0)
                return Fail("--remote needs an http:// or https:// URL");
        } else if (arg.rfind("--soap-cert=", 0) == 0) {
            options.soapCertificate = arg.substr(12);
        } else if (arg.rfind("--soap-key=", 0) == 0) {
            options.soapKey = arg.substr(11);
        } else if (StartsWithNoCase(arg, "/run:")) {
            // Unlike the task commands, /run: accepts 0 as an id.
            if (!ParseNumber(arg.substr(5), 0, INT_MAX, options.taskId))
                return Fail("invalid task id: " + arg);
            haveRun = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return Fail("unknown option: " + arg);
        } else {
            files.push_back(arg);
        }
        return true;
    }

    // With --remote the schedule comes from the URL, so no file name may be given, and only --list
    // and the edit commands are allowed; haveRun is checked too because /run: does not change the
    // mode.
    bool FinishRemote() {
        if (!files.empty()) return Fail("--remote takes no schedule file: " + files.front());
        if (options.mode == Mode::run || options.mode == Mode::exportText ||
            options.mode == Mode::importText || options.mode == Mode::reload || haveRun)
            return Fail("--remote goes with --list, --add, --set, --enable, --disable or --remove");
        // --soap-key is refused here while --soap-cert is allowed, since with --remote the
        // certificate names what to trust.
        if (options.soap || !options.soapKey.empty())
            return Fail("--soap and --remote exclude each other");
        return true;
    }

    bool Finish() {
        // The services go only with running a schedule.
        const bool services = options.control.enabled || options.finger.enabled;
        if (services && options.mode != Mode::run)
            return Fail("--control and --finger belong to running a schedule");
        // The password mode reads stdin, so no file name counting applies to it.
        if (options.mode == Mode::setControlPassword) {
            if (!files.empty()) return Fail("--set-control-password reads the password from stdin");
            return true;
        }
        if (!options.remoteUrl.empty() && !FinishRemote()) return false;
        // How many names are wanted: two for --import, none with --remote, one otherwise.
        std::size_t wanted = options.mode == Mode::importText ? 2 : 1;
        if (!options.remoteUrl.empty()) wanted = 0;
        if (files.size() < wanted)
            return Fail(wanted == 2 ? "--import needs a TOML file and a schedule file"
                                    : "no schedule file given");
        // For one wanted name, files[wanted] is the second name given, which is the one reported.
        if (files.size() > wanted) return Fail("more than one schedule file: " + files[wanted]);
        // The schedule is always the last name: "--import a.toml b.tdw" gives textFile a.toml and
        // file b.tdw.
        if (wanted > 0) options.file = files.back();
        // An empty argument counts as a name when counting, so it is refused here.
        if (wanted > 0 && (options.file.empty() || (wanted == 2 && files.front().empty())))
            return Fail("no schedule file given");
        if (wanted == 2) options.textFile = files.front();
        const AddRequest& add = options.add;
        const bool addOptions = !add.every.empty() || !add.daily.empty() || !add.weekdays.empty() ||
                                !add.once.empty() || !add.whenFile.empty() || add.atStart ||
                                !add.run.empty() || !add.macro.empty() || !add.description.empty();
        if (addOptions && options.mode != Mode::add) return Fail("these options belong to --add");
        if (options.format != ListFormat::table && options.mode != Mode::list)
            return Fail("--format belongs to --list");
        if (haveRun && options.mode != Mode::run)
            return Fail("/run: and another command exclude each other");
        // The mode becomes runTask only after every check that compares it with Mode::run.
        if (haveRun) options.mode = Mode::runTask;
        if (options.soap && options.mode != Mode::run) return Fail("--soap belongs to running");
        // Without --remote, --soap-cert and --soap-key are either both absent or both given
        // together with --soap.
        if (options.remoteUrl.empty() &&
            (!options.soapCertificate.empty() || !options.soapKey.empty()) &&
            (!options.soap || options.soapCertificate.empty() || options.soapKey.empty()))
            return Fail("--soap-cert and --soap-key go together, with --soap");
        return true;
    }
};

}  // namespace

bool ParseEndpoint(const std::string& text, Endpoint& endpoint, std::string& error) {
    const std::size_t colon = text.rfind(':');
    const std::string address = text.substr(0, colon);
    if (colon != std::string::npos) {
        int port = 0;
        if (!ParseNumber(text.substr(colon + 1), 0, kMaxPort, port)) {
            error = "invalid port in " + text;
            return false;
        }
        endpoint.port = static_cast<std::uint16_t>(port);
    }
    // An empty address keeps the address already in the endpoint.
    if (!address.empty()) {
        in_addr parsed{};
        // Only dotted IPv4 text is accepted, so "localhost" or an IPv6 address fails.
        if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
            error = "not an IPv4 address: " + address;
            return false;
        }
        endpoint.address = address;
    }
    return true;
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // The fields are given in declaration order; args are filled next.
    Parser parser{{}, 0, options, error, {}, false};
    // A null argv entry becomes an empty string, which then counts as a file name and fails in
    // Finish.
    for (int i = 1; i < argc; ++i) parser.args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    // `next` moves past the argument before One runs, so Value inside One reads the argument after
    // it.
    while (parser.next < parser.args.size())
        if (!parser.One(parser.args[parser.next++])) return false;
    return parser.Finish();
}

}  // namespace tidewatch
