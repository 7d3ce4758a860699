#pragma once
// The CUPS client library, loaded on first use, and one read of the
// destinations; shared by the printer list and the printer commands.
#include <cups/cups.h>

#include <string>
#include <utility>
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
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpSetTimeout) setTimeout = nullptr;
    decltype(&::httpClose) closeConnection = nullptr;
    decltype(&::ippNewRequest) newRequest = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::ippDelete) deleteIpp = nullptr;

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

// A connection to the print server for one command, made only when the
// server answers a first small request. That request waits at most
// kExchangeLimitSeconds and ends at once on a stop request (SIGINT/SIGTERM);
// a server that takes connections and never answers would otherwise hold
// each of the library's requests for a minute or more.
class ServerConnection {
  public:
    static constexpr int kConnectMilliseconds = 5000;
    static constexpr double kExchangeLimitSeconds = 10.0;

    explicit ServerConnection(const CupsClient& cups);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Null when the server could not be reached.
    http_t* Get() const { return m_http; }
    // "host:port" (or the socket path) of the server.
    const std::string& Server() const { return m_server; }

  private:
    static int KeepWaiting(http_t* http, void* self);
    bool Answers() const;

    const CupsClient& m_cups;
    http_t* m_http = nullptr;
    std::string m_server;
    double m_deadline = 0.0;  // seconds on the steady clock
};

// One read of the destinations, freed with the object; none without a
// connection.
class Destinations {
  public:
    Destinations(const CupsClient& cups, const ServerConnection& server);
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
