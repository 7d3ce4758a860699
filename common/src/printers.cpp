/*
 * Lists the CUPS destinations by name and notes the one flagged as default. Each public call reads
 * the list afresh, and a client that is not usable yields an empty list.
 */
#include "common/printers.h"

#include "cups_client.h"

PrinterList ReadPrinters() {
    const CupsClient& cups = Cups();
    if (!cups.Usable()) return {};
    PrinterList printers;
    const ServerConnection server(cups);
    for (const cups_dest_t& dest : Destinations(cups, server)) {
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

bool PrintClientAvailable() {
    return Cups().Usable();
}
