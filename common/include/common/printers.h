#pragma once
// The printers that print commands offer: the print server's destinations
// (local queues and the network printers it knows), read through the CUPS
// client library. The library is loaded on the first call, so programs that
// never list printers neither need it nor pay for it. Without the library
// or without a reachable server the answers are empty. CUPS_SERVER and the
// user's lpoptions are honoured, as by every other print program.
#include <string>
#include <vector>

// The destinations, instances written "name/instance", and the default
// among them (empty when there is none), from one read of the server.
struct PrinterList {
    std::vector<std::string> names;
    std::string defaultName;
};
PrinterList ReadPrinters();

// Every destination.
std::vector<std::string> EnumPrinters();

// The default destination ("name" or "name/instance"); empty when there is none.
std::string DPGetDefaultPrinter();
