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

// What the print commands answer: true on success, else false with the
// reason in `error` (no client library, no server, no such printer, the
// server's own words).

// Makes `name` ("name" or "name/instance", one of the destinations) the
// user's default, as lpoptions -d does (~/.cups/lpoptions).
bool DPSetDefaultPrinter(const std::string& name, std::string& error);

// The server's state of a printer: IPP printer-state (3 idle, 4 processing,
// 5 stopped) and its text, and the jobs not yet finished.
struct PrinterState {
    int code = 0;
    std::string text;
};
bool ReadPrinterState(const std::string& name, PrinterState& state, std::string& error);
bool CountPrinterJobs(const std::string& name, int& jobs, std::string& error);
// "Ready", "Printing", "Stopped"; "Unknown" for anything else.
std::string TranslatePrinterState(int code);

// Sends a file to the default destination as it is (the queue's filters
// convert it); the server's job id in `job`.
bool PrintFileOnDefault(const std::string& path, int& job, std::string& error);

// Whether the CUPS client library could be loaded.
bool PrintClientAvailable();
