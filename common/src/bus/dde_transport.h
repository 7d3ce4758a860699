#pragma once
// Sending one method call of a DDE conversation and waiting for its answer
// (dde_transport.cpp), and the answer as text (dde_reply_text.cpp).
#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "common/dde_bus.h"

namespace ddebus {

struct Destination {
    std::string name;
    std::string path;
    std::string interface;  // empty: none
    std::string method;
};

// Sends the call and waits at most `timeoutMs` (or until a stop request);
// with `reply`, the answer as text.
Outcome Transact(::sd_bus* bus, const Destination& destination,
                 const std::vector<BusArgument>& arguments, int timeoutMs, std::string* reply);

// The values of a method return as text: containers written [a, b],
// {key: value} and (a, b), values of several arguments joined by ", ".
// kTooLarge when the text would pass kMaxValueText, kRejected when the
// message cannot be read; the text is empty then.
Failure ReplyToText(::sd_bus_message* message, std::string& text);

}  // namespace ddebus
