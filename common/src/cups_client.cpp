#include "cups_client.h"

#include "platform/dynamic_library.h"

namespace {

const std::vector<std::string> kCupsLibraryNames = {"libcups.so.2", "libcups.so"};

CupsClient LoadClient(const platform::DynamicLibrary& library) {
    CupsClient client;
    client.getDests = library.Function<decltype(client.getDests)>("cupsGetDests2");
    client.freeDests = library.Function<decltype(client.freeDests)>("cupsFreeDests");
    client.setServer = library.Function<decltype(client.setServer)>("cupsSetServer");
    client.setPort = library.Function<decltype(client.setPort)>("ippSetPort");
    client.getDest = library.Function<decltype(client.getDest)>("cupsGetDest");
    client.setDests = library.Function<decltype(client.setDests)>("cupsSetDests2");
    client.getNamedDest = library.Function<decltype(client.getNamedDest)>("cupsGetNamedDest");
    client.getOption = library.Function<decltype(client.getOption)>("cupsGetOption");
    client.getJobs = library.Function<decltype(client.getJobs)>("cupsGetJobs2");
    client.freeJobs = library.Function<decltype(client.freeJobs)>("cupsFreeJobs");
    client.printFile = library.Function<decltype(client.printFile)>("cupsPrintFile2");
    client.lastErrorString =
        library.Function<decltype(client.lastErrorString)>("cupsLastErrorString");
    return client;
}

}  // namespace

bool CupsClient::Usable() const {
    return getDests && freeDests && setServer && setPort && getDest && setDests &&
           getNamedDest && getOption && getJobs && freeJobs && printFile && lastErrorString;
}

std::string CupsClient::LastError() const {
    const char* text = lastErrorString();
    return text && *text ? text : "the print server did not answer";
}

const CupsClient& Cups() {
    static const CupsClient client = LoadClient(platform::OptionalLibrary(kCupsLibraryNames));
    return client;
}

Destinations::Destinations(const CupsClient& cups) : m_cups(cups) {
    m_cups.ForgetServer();
    m_count = m_cups.getDests(CUPS_HTTP_DEFAULT, &m_dests);
    if (m_count < 0 || !m_dests) m_count = 0;
}

Destinations::~Destinations() {
    if (m_dests) m_cups.freeDests(m_count, m_dests);
}

cups_dest_t* Destinations::Find(const std::string& fullName) const {
    const auto [name, instance] = SplitDestinationName(fullName);
    if (name.empty()) return nullptr;
    return m_cups.getDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), m_count,
                          m_dests);
}

std::string NameOf(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance && *dest.instance) name += std::string("/") + dest.instance;
    return name;
}

std::pair<std::string, std::string> SplitDestinationName(const std::string& fullName) {
    const std::size_t slash = fullName.find('/');
    if (slash == std::string::npos) return {fullName, {}};
    return {fullName.substr(0, slash), fullName.substr(slash + 1)};
}
