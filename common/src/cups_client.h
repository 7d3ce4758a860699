#pragma once
// The CUPS client library, loaded on first use, and one read of the
// destinations; shared by the printer list and the printer commands.
#include <cups/cups.h>

#include <string>
#include <vector>

struct CupsClient {
    decltype(&::cupsGetDests2) getDests = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsSetServer) setServer = nullptr;
    decltype(&::ippSetPort) setPort = nullptr;
    decltype(&::cupsGetDest) getDest = nullptr;
    decltype(&::cupsSetDests2) setDests = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsGetOption) getOption = nullptr;
    decltype(&::cupsGetJobs2) getJobs = nullptr;
    decltype(&::cupsFreeJobs) freeJobs = nullptr;
    decltype(&::cupsPrintFile2) printFile = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;

    bool Usable() const;
    // The library remembers the server per thread; forgetting it makes each
    // request follow the current CUPS_SERVER and client.conf.
    void ForgetServer() const {
        setServer(nullptr);
        setPort(0);
    }
    std::string LastError() const;
};

// The client, or one whose Usable() is false when the library is missing.
const CupsClient& Cups();

// One read of the destinations, freed with the object.
class Destinations {
  public:
    explicit Destinations(const CupsClient& cups);
    ~Destinations();
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    cups_dest_t* begin() const { return m_dests; }
    cups_dest_t* end() const { return m_dests + m_count; }
    int Count() const { return m_count; }
    // The destination "name" or "name/instance"; null when there is none.
    cups_dest_t* Find(const std::string& fullName) const;

  private:
    const CupsClient& m_cups;
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

std::string NameOf(const cups_dest_t& dest);
// "name/instance" split in two; the instance is empty when there is none.
std::pair<std::string, std::string> SplitDestinationName(const std::string& fullName);
