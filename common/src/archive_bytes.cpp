/*
 * Writes and reads a little-endian byte archive: fixed-width integers and doubles, counts and
 * string lengths that widen through escape markers, and strings that may be stored as UTF-16.
 * ArchiveWriter appends to m_bytes; every ArchiveReader read takes its bytes through Take, which
 * never moves m_position past the end. ReadCount and ReadString put m_position back where they
 * began when they fail.
 */
#include "common/archive_bytes.h"

#include <bit>
#include <cstring>

#include "common/utf8.h"

namespace {

// Lowest byte first: a uint16_t 0x1234 appends 0x34, then 0x12.
template <typename T>
void AppendLittleEndian(std::string& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads sizeof(T) bytes that the caller has checked exist; it starts at the last byte and shifts
// each earlier one in, so bytes 34 12 give 0x1234.
template <typename T>
T LoadLittleEndian(const char* bytes) {
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | static_cast<unsigned char>(bytes[i]));
    return value;
}

// Each 16-bit little-endian unit becomes one UTF-8 character, and an odd last byte is dropped. A
// high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600.
std::string Utf16ToUtf8(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = LoadLittleEndian<std::uint16_t>(bytes.data() + i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = LoadLittleEndian<std::uint16_t>(bytes.data() + i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;  // a lone surrogate
        AppendUtf8(out, unit);
    }
    return out;
}

}  // namespace

void ArchiveWriter::WriteWord(std::uint16_t value) {
    AppendLittleEndian(m_bytes, value);
}
void ArchiveWriter::WriteDWord(std::uint32_t value) {
    AppendLittleEndian(m_bytes, value);
}
void ArchiveWriter::WriteQWord(std::uint64_t value) {
    AppendLittleEndian(m_bytes, value);
}
void ArchiveWriter::WriteDouble(double value) {
    WriteQWord(std::bit_cast<std::uint64_t>(value));
}

// 0xFFFF in a word and 0xFFFFFFFF in a dword mean a wider field follows, so each value stays below
// its marker: 70000 is written FFFF, then the dword 70000, six bytes in all.
void ArchiveWriter::WriteCount(std::uint64_t count) {
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
        return;
    }
    WriteWord(0xFFFF);
    if (count < 0xFFFFFFFF) {
        WriteDWord(static_cast<std::uint32_t>(count));
        return;
    }
    WriteDWord(0xFFFFFFFF);
    WriteQWord(count);
}

// A byte below 0xFF holds the length, else 0xFF and a word. The word stays below 0xFFFE because
// the reader takes 0xFFFE as its wide-text marker, so a length of 0xFFFE uses the dword form. For
// example, 300 characters are written FF, 2C 01, then the text.
void ArchiveWriter::WriteString(std::string_view text) {
    const std::uint64_t length = text.size();
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    } else if (length < 0xFFFFFFFF) {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(length));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(0xFFFFFFFF);
        WriteQWord(length);
    }
    m_bytes.append(text);
}

// On failure neither start nor m_position changes; start points into m_bytes.
bool ArchiveReader::Take(std::size_t size, const char*& start) {
    if (size > Remaining()) return false;
    start = m_bytes.data() + m_position;
    m_position += size;
    return true;
}

bool ArchiveReader::ReadByte(std::uint8_t& value) {
    const char* p = nullptr;
    if (!Take(1, p)) return false;
    value = static_cast<std::uint8_t>(*p);
    return true;
}

bool ArchiveReader::ReadWord(std::uint16_t& value) {
    const char* p = nullptr;
    if (!Take(2, p)) return false;
    value = LoadLittleEndian<std::uint16_t>(p);
    return true;
}

bool ArchiveReader::ReadDWord(std::uint32_t& value) {
    const char* p = nullptr;
    if (!Take(4, p)) return false;
    value = LoadLittleEndian<std::uint32_t>(p);
    return true;
}

bool ArchiveReader::ReadQWord(std::uint64_t& value) {
    const char* p = nullptr;
    if (!Take(8, p)) return false;
    value = LoadLittleEndian<std::uint64_t>(p);
    return true;
}

bool ArchiveReader::ReadInt32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!ReadDWord(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ArchiveReader::ReadDouble(double& value) {
    std::uint64_t raw = 0;
    if (!ReadQWord(raw)) return false;
    value = std::bit_cast<double>(raw);
    return true;
}

// elementSize bounds the count by the bytes left: with 10 bytes left after the count and
// elementSize 4, a count of 3 fails. Dividing instead of multiplying keeps a huge count from
// overflowing; elementSize 0 skips the check.
bool ArchiveReader::ReadCount(std::uint64_t& count, std::size_t elementSize) {
    const std::size_t start = m_position;
    std::uint16_t word = 0;
    if (!ReadWord(word)) return false;
    count = word;
    if (word == 0xFFFF) {
        std::uint32_t dword = 0;
        if (!ReadDWord(dword)) return (m_position = start, false);
        count = dword;
        if (dword == 0xFFFFFFFF && !ReadQWord(count)) return (m_position = start, false);
    }
    if (elementSize > 0 && count > Remaining() / elementSize) return (m_position = start, false);
    return true;
}

// Follows WriteString and also reads wide strings: byte FF, then word 0xFFFE (bytes FE FF) marks
// UTF-16 text, whose length follows in the same byte, word, dword and qword steps. m_position
// stays wherever reading stopped; ReadString restores it.
bool ArchiveReader::ReadStringLength(std::uint64_t& length, bool& wide) {
    wide = false;
    std::uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    if (byte < 0xFF) return (length = byte, true);
    std::uint16_t word = 0;
    if (!ReadWord(word)) return false;
    if (word == 0xFFFE) {  // wide-character marker, then the length again
        wide = true;
        if (!ReadByte(byte)) return false;
        if (byte < 0xFF) return (length = byte, true);
        if (!ReadWord(word)) return false;
    }
    if (word < 0xFFFF) return (length = word, true);
    std::uint32_t dword = 0;
    if (!ReadDWord(dword)) return false;
    if (dword < 0xFFFFFFFF) return (length = dword, true);
    return ReadQWord(length);
}

bool ArchiveReader::ReadString(std::string& text) {
    const std::size_t start = m_position;
    std::uint64_t length = 0;
    bool wide = false;
    if (!ReadStringLength(length, wide)) return (m_position = start, false);
    // A wide length counts 16-bit units. It is compared with half the bytes left, so a length
    // whose doubling wraps around cannot slip past the check.
    const std::uint64_t byteCount = wide ? length * 2 : length;
    if ((wide && length > Remaining() / 2) || byteCount > Remaining())
        return (m_position = start, false);
    const char* p = nullptr;
    Take(static_cast<std::size_t>(byteCount), p);
    const std::string_view bytes(p, static_cast<std::size_t>(byteCount));
    // UTF-16 is turned into UTF-8, so text.size() need not equal byteCount.
    text = wide ? Utf16ToUtf8(bytes) : std::string(bytes);
    return true;
}

bool ArchiveReader::ReadRaw(std::size_t size, std::string& bytes) {
    const char* p = nullptr;
    if (!Take(size, p)) return false;
    bytes.assign(p, size);
    return true;
}
