#include "common/printers.h"

#include <cups/cups.h>

#include "platform/dynamic_library.h"

namespace {

const std::vector<std::string> kCupsLibraryNames = {"libcups.so.2", "libcups.so"};

// The CUPS client library, loaded on first use.
struct CupsClient {
    decltype(&::cupsGetDests2) getDests = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsSetServer) setServer = nullptr;
    decltype(&::ippSetPort) setPort = nullptr;

    explicit CupsClient(const platform::DynamicLibrary& library)
        : getDests(library.Function<decltype(getDests)>("cupsGetDests2")),
          freeDests(library.Function<decltype(freeDests)>("cupsFreeDests")),
          setServer(library.Function<decltype(setServer)>("cupsSetServer")),
          setPort(library.Function<decltype(setPort)>("ippSetPort")) {}

    bool Usable() const { return getDests && freeDests && setServer && setPort; }
};

const CupsClient& Cups() {
    static const CupsClient client(platform::OptionalLibrary(kCupsLibraryNames));
    return client;
}

// One read of the destinations, freed with the object.
class Destinations {
  public:
    explicit Destinations(const CupsClient& cups) : m_cups(cups) {
        // The library remembers the server per thread; forgetting it makes
        // each read follow the current CUPS_SERVER and client.conf.
        m_cups.setServer(nullptr);
        m_cups.setPort(0);
        m_count = m_cups.getDests(CUPS_HTTP_DEFAULT, &m_dests);
        if (m_count < 0 || !m_dests) m_count = 0;
    }
    ~Destinations() {
        if (m_dests) m_cups.freeDests(m_count, m_dests);
    }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    const cups_dest_t* begin() const { return m_dests; }
    const cups_dest_t* end() const { return m_dests + m_count; }

  private:
    const CupsClient& m_cups;
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

std::string NameOf(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance && *dest.instance) name += std::string("/") + dest.instance;
    return name;
}

}  // namespace

PrinterList ReadPrinters() {
    const CupsClient& cups = Cups();
    if (!cups.Usable()) return {};
    PrinterList printers;
    for (const cups_dest_t& dest : Destinations(cups)) {
        printers.names.push_back(NameOf(dest));
        if (dest.is_default) printers.defaultName = printers.names.back();
    }
    return printers;
}

std::vector<std::string> EnumPrinters() {
    return ReadPrinters().names;
}

std::string DPGetDefaultPrinter() {
    return ReadPrinters().defaultName;
}
