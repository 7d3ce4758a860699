#pragma once
// One event of the event-log action, written to the system journal when
// journald runs (libsystemd's sd_journal_sendv, loaded at run time), else
// as a syslog datagram. ORVANDEL_SYSLOG_SOCKET names another syslog socket
// than /dev/log and, when set, sends every event there: for a syslog
// daemon listening elsewhere (a container) or to keep events out of the
// journal.
#include <cstdint>
#include <string>

struct EventRecord {
    std::string source;
    int priority = 0;  // syslog's, 0 (emergency) to 7 (debug)
    std::uint16_t category = 0;
    std::uint32_t eventId = 0;
    std::uint16_t severity = 0;  // as stored: the event type
    std::string text;
};

// False with the reason in `problem` when the event could not be written.
bool WriteEventRecord(const EventRecord& record, std::string& problem);

// The syslog datagram of `record` (RFC 3164 as local syslog daemons read it,
// facility "user"); control characters in the text become blanks.
std::string SyslogDatagram(const EventRecord& record);
