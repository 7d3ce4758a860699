#pragma once
// The link to the message peer (veskmsg): one UDP datagram per message,
// holding the text and its terminating zero byte, sent to the peer's port
// on the named computer.
//
// Markup in a message becomes control codes (tag names ignore case; any
// other text in angle brackets stays as written):
//   <n> or <br>  line feed        <t>    tab
//   <bell>       bell (BEL)       <lt>   "<"      <gt>   ">"
#include <cstddef>
#include <cstdint>
#include <string>

// The peer's port: setting "Port" of section "Notecaster", else this one.
inline constexpr std::uint16_t kNotecasterDefaultPort = 5757;
// The most a UDP datagram over IPv4 carries.
inline constexpr std::size_t kMaxDatagramBytes = 65507;

std::uint16_t NotecasterPort();

std::string ConvertNotecasterMarkup(const std::string& text);

// Sends `bytes` as one datagram to `host` (name or address; empty or
// "localhost": 127.0.0.1); false with `error` set when the host does not
// resolve, the datagram is too large or the send fails.
bool SendDatagram(const std::string& host, std::uint16_t port, const std::string& bytes,
                  std::string& error);

// A received message as one printable line: the text up to its terminating
// zero byte, with control codes shown as \n, \t, \a or \xNN and a
// backslash as \\; other bytes (UTF-8 text) as they are.
std::string DatagramAsLine(const char* data, std::size_t size);
