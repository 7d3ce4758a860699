/*
 * Converts tasks and schedulers to and from a small XML text. The object's archive bytes are
 * written as hexadecimal pairs inside BinaryData, with their count in DataLength, under a root
 * element named for the kind of object. TaskToText and SchedulerToText store the object with
 * WriteArchiveObject and then wrap the bytes. TaskFromText and SchedulerFromText go the other way:
 * UnwrapArchiveBytes checks the root name and the byte count, then ReadArchiveObject reads the
 * bytes against the expected runtime class. Each failure comes back as false or null, with a
 * message left in the caller's error string.
 */
#include "scheduler/tasks/text_wrapper.h"

#include <pugixml.hpp>

#include "common/hex_digits.h"
#include "common/text_case.h"

namespace {

// A whole decimal number, surrounding blanks allowed.
bool ParseLength(std::string_view text, std::size_t& value) {
    // Trims space, tab, CR and LF at both ends, so " 12\n" reads as 12. A blank between the digits
    // still fails.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    // Allows at most ten digits and no sign, so an empty or over-long value is refused before any
    // arithmetic is done.
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

// Unwraps the XML, then reads one archived object of the expected class. A failure at either step
// leaves its message in error.
template <typename T>
std::unique_ptr<T> ReadWrapped(std::string_view text, std::string_view root,
                               const CRuntimeClass& expected, std::string& error) {
    std::string bytes;
    if (!UnwrapArchiveBytes(text, root, bytes, error)) return nullptr;
    std::unique_ptr<CObject> object = ReadArchiveObject(bytes, expected, error);
    // Hands the object over as T, relying on the expected class that was passed to
    // ReadArchiveObject.
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

}  // namespace

// Each byte becomes two hex digits and a blank. The bytes 0x41 0x42 under root "Task" give
// "<Task><DataLength>2</DataLength><BinaryData>41 42 </BinaryData></Task>", with a trailing blank
// that UnwrapArchiveBytes accepts or does without.
std::string WrapArchiveBytes(std::string_view root, std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 3);
    for (char c : bytes) {
        AppendHexByte(hex, static_cast<unsigned char>(c));
        hex += ' ';
    }
    std::string text;
    // The extra 64 characters leave room for the fixed tag text and the decimal length.
    text.reserve(hex.size() + 2 * root.size() + 64);
    text.append("<").append(root).append("><DataLength>").append(std::to_string(bytes.size()));
    text.append("</DataLength><BinaryData>")
        .append(hex)
        .append("</BinaryData></")
        .append(root)
        .append(">");
    return text;
}

bool UnwrapArchiveBytes(std::string_view text, std::string_view root, std::string& bytes,
                        std::string& error) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description();
        return false;
    }
    const pugi::xml_node top = document.document_element();
    // The root name is compared without regard to case, but the DataLength and BinaryData child
    // names must match exactly. A missing child yields an empty value, which then fails the length
    // check or the size check.
    if (!EqualsNoCase(top.name(), root)) {
        error = "root element is not " + std::string(root);
        return false;
    }
    std::size_t length = 0;
    if (!ParseLength(top.child("DataLength").child_value(), length)) {
        error = "DataLength missing or not a number";
        return false;
    }
    const std::string_view hex = top.child("BinaryData").child_value();
    // Three characters a byte; the last blank may be missing.
    if (hex.size() != length * 3 && !(length > 0 && hex.size() == length * 3 - 1)) {
        error = "BinaryData does not hold DataLength bytes";
        return false;
    }
    bytes.clear();
    bytes.reserve(length);
    // For DataLength 2, both "41 42 " (6 characters) and "41 42" (5 characters) pass. Byte i uses
    // characters 3i and 3i+1, and character 3i+2 must be a blank whenever it exists.
    for (std::size_t i = 0; i < length; ++i) {
        const int high = HexDigitValue(hex[i * 3]);
        const int low = HexDigitValue(hex[i * 3 + 1]);
        if (high < 0 || low < 0 || (i * 3 + 2 < hex.size() && hex[i * 3 + 2] != ' ')) {
            error = "BinaryData is not hexadecimal bytes";
            return false;
        }
        // The two digits form one byte: a high digit of 4 and a low digit of 1 give 65.
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string TaskToText(const CTask& task) {
    // The root names "Task" and "Scheduler" must match those used by the FromText functions, or
    // the text cannot be read back.
    return WrapArchiveBytes("Task", WriteArchiveObject(task));
}

std::unique_ptr<CTask> TaskFromText(std::string_view text, std::string& error) {
    return ReadWrapped<CTask>(text, "Task", CTask::classCTask, error);
}

std::string SchedulerToText(const CScheduler& scheduler) {
    return WrapArchiveBytes("Scheduler", WriteArchiveObject(scheduler));
}

std::unique_ptr<CScheduler> SchedulerFromText(std::string_view text, std::string& error) {
    return ReadWrapped<CScheduler>(text, "Scheduler", CScheduler::classCScheduler, error);
}
