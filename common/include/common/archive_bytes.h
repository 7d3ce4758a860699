#pragma once
// The primitive byte layout of the suite's stored archives (schedule files,
// binary settings values): little-endian integers and doubles, element counts
// and counted strings with their length escapes.
//
//   count:   n < 0xFFFF          -> 16-bit n
//            n < 0xFFFFFFFF      -> FFFF, 32-bit n
//            otherwise           -> FFFF, FFFFFFFF, 64-bit n
//   string:  len < 0xFF          -> 8-bit len, bytes
//            len < 0xFFFE        -> FF, 16-bit len, bytes
//            len < 0xFFFFFFFF    -> FF, FFFF, 32-bit len, bytes
//            otherwise           -> FF, FFFF, FFFFFFFF, 64-bit len, bytes
//            (FF, FFFE marks a string of 16-bit characters; it is read, and
//             converted to UTF-8, but never written)
//
// The reader is bounds-checked: every read reports failure instead of going
// past the data, and no count makes it allocate more than the data can hold.
#include <cstdint>
#include <string>
#include <string_view>

class ArchiveWriter {
  public:
    void WriteByte(std::uint8_t value) { m_bytes += static_cast<char>(value); }
    void WriteWord(std::uint16_t value);
    void WriteDWord(std::uint32_t value);
    void WriteQWord(std::uint64_t value);
    void WriteInt32(std::int32_t value) { WriteDWord(static_cast<std::uint32_t>(value)); }
    void WriteDouble(double value);
    void WriteCount(std::uint64_t count);
    void WriteString(std::string_view text);
    void WriteRaw(std::string_view bytes) { m_bytes.append(bytes); }

    const std::string& Bytes() const { return m_bytes; }

  private:
    std::string m_bytes;
};

class ArchiveReader {
  public:
    explicit ArchiveReader(std::string_view bytes) : m_bytes(bytes) {}

    bool ReadByte(std::uint8_t& value);
    bool ReadWord(std::uint16_t& value);
    bool ReadDWord(std::uint32_t& value);
    bool ReadQWord(std::uint64_t& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadDouble(double& value);
    // A count of elements of at least `elementSize` bytes each: refused when
    // the rest of the data cannot hold that many.
    bool ReadCount(std::uint64_t& count, std::size_t elementSize = 1);
    bool ReadString(std::string& text);
    bool ReadRaw(std::size_t size, std::string& bytes);

    std::size_t Remaining() const { return m_bytes.size() - m_position; }
    std::size_t Position() const { return m_position; }

  private:
    bool Take(std::size_t size, const char*& start);
    bool ReadStringLength(std::uint64_t& length, bool& wide);

    std::string_view m_bytes;
    std::size_t m_position = 0;
};
