/*
 * Wraps at most one open key of the platform registry store: a root-and-path pair that Open,
 * CreateKey and VerifyKey set and Close clears. Every operation stores its result code through
 * Record and returns 1 only on success, so callers read m_lLastResult for the reason. Writes and
 * successful queries also note the value's type and stored size. Number arrays, string lists and
 * five-number shapes (rectangles, points and time spans) are kept as binary values in the archive
 * layout: a count, then each element. Reads cap the stored size, and a binary read leaves the
 * caller's object untouched unless decoding succeeds.
 */
#include "common/registry.h"

#include <algorithm>

#include "common/archive_bytes.h"
#include "platform/registry_store.h"

namespace store = platform::registry;
using platform::ErrorCode;

namespace {

// These are the most stored bytes a Read accepts for text, arrays and five-number shapes; a larger
// value fails with more-data.
constexpr std::size_t kTextLimit = 200;
constexpr std::size_t kArrayLimit = 4096;
constexpr std::size_t kShapeLimit = 30;

// A null child counts as empty. The parts are joined with a backslash and normalised by the store,
// and an empty parent gives the child's path alone.
std::string JoinPath(const std::string& parent, const char* child) {
    const std::string tail = child != nullptr ? child : "";
    if (parent.empty()) return store::NormalizeKeyPath(tail);
    return store::NormalizeKeyPath(parent + "\\" + tail);
}

// A null value name becomes the empty name.
const char* NameOrDefault(const char* name) {
    return name != nullptr ? name : "";
}

// Array codecs: the count, then each element in the archive's layout.
template <typename Number>
std::string EncodeNumbers(const std::vector<Number>& numbers) {
    // The writer call is chosen by the element's width at compile time, so only 1-, 2- and 4-byte
    // numbers write any elements.
    ArchiveWriter writer;
    writer.WriteCount(numbers.size());
    for (Number n : numbers) {
        if constexpr (sizeof(Number) == 1) writer.WriteByte(n);
        if constexpr (sizeof(Number) == 2) writer.WriteWord(n);
        if constexpr (sizeof(Number) == 4) writer.WriteDWord(n);
    }
    return writer.Bytes();
}

template <typename Number>
bool DecodeNumbers(std::string_view bytes, std::vector<Number>& numbers) {
    ArchiveReader reader(bytes);
    std::uint64_t count = 0;
    // ReadCount is also given the bytes each element takes, just as the string decoder below
    // passes 1.
    if (!reader.ReadCount(count, sizeof(Number))) return false;
    // Decoding goes into a local vector, so a short read leaves the caller's numbers as they were.
    std::vector<Number> decoded(static_cast<std::size_t>(count));
    for (Number& n : decoded) {
        bool ok = false;
        if constexpr (sizeof(Number) == 1) ok = reader.ReadByte(n);
        if constexpr (sizeof(Number) == 2) ok = reader.ReadWord(n);
        if constexpr (sizeof(Number) == 4) ok = reader.ReadDWord(n);
        if (!ok) return false;
    }
    numbers = std::move(decoded);
    return true;
}

template <typename Strings>
std::string EncodeStrings(const Strings& strings) {
    ArchiveWriter writer;
    writer.WriteCount(strings.size());
    for (const auto& s : strings) writer.WriteString(s);
    return writer.Bytes();
}

template <typename Strings>
bool DecodeStrings(std::string_view bytes, Strings& strings) {
    ArchiveReader reader(bytes);
    std::uint64_t count = 0;
    if (!reader.ReadCount(count, 1)) return false;  // each string takes at least its length byte
    Strings decoded;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string s;
        if (!reader.ReadString(s)) return false;
        decoded.push_back(std::move(s));
    }
    strings = std::move(decoded);
    return true;
}

std::uint32_t AsNumber(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}
std::int32_t AsSigned(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

// The object starts open on the root itself, with an empty path.
CRegistry::CRegistry(HKEY root) : m_hKey(OpenKey{root, ""}) {}

CRegistry::~CRegistry() {
    Close();
}

// Every operation ends here, so m_lLastResult always describes the latest call.
int CRegistry::Record(ErrorCode result) {
    m_lLastResult = result;
    return result == platform::kErrorSuccess ? 1 : 0;
}

int CRegistry::Open(HKEY root, const char* subKey) {
    // m_strSubKey is set even when the open fails; CreateKey and VerifyKey never change it.
    m_strSubKey = subKey != nullptr ? subKey : "";
    // Closing comes before the check, so a failed Open leaves no key open.
    Close();
    const std::string path = JoinPath("", subKey);
    const ErrorCode result = store::KeyExists(root, path);
    if (result == platform::kErrorSuccess) m_hKey = OpenKey{root, path};
    return Record(result);
}

int CRegistry::CreateKey(HKEY root, const char* subKey) {
    Close();
    const std::string path = JoinPath("", subKey);
    const ErrorCode result = store::CreateKey(root, path);
    if (result == platform::kErrorSuccess) m_hKey = OpenKey{root, path};
    return Record(result);
}

// Works like Open, but a failure also clears the last type and size.
int CRegistry::VerifyKey(HKEY root, const char* subKey) {
    Close();
    const std::string path = JoinPath("", subKey);
    const ErrorCode result = store::KeyExists(root, path);
    if (result == platform::kErrorSuccess) {
        m_hKey = OpenKey{root, path};
    } else {
        m_dwLastType = 0;
        m_dwLastSize = 0;
    }
    return Record(result);
}

// Descends from the current key. On success the open key's path becomes the child path, so later
// reads and writes happen there; on failure the key stays where it was.
int CRegistry::VerifyKey(const char* subKey) {
    if (!m_hKey) return Record(platform::kErrorInvalidHandle);
    const std::string path = JoinPath(m_hKey->path, subKey);
    const ErrorCode result = store::KeyExists(m_hKey->root, path);
    if (result == platform::kErrorSuccess) m_hKey->path = path;
    return Record(result);
}

// The queried value is thrown away; only whether it exists is recorded.
int CRegistry::VerifyValue(const char* name) {
    if (!m_hKey) return Record(platform::kErrorInvalidHandle);
    store::Value value;
    return Record(store::QueryValue(m_hKey->root, m_hKey->path, NameOrDefault(name), value));
}

void CRegistry::Close() {
    m_hKey.reset();
}

// ---- writing ---------------------------------------------------------------

int CRegistry::WriteValue(const char* name, const store::Value& value) {
    if (!m_hKey) return Record(platform::kErrorInvalidHandle);
    // The type and size are noted before the write, so they change even when the write fails.
    m_dwLastType = static_cast<std::uint32_t>(value.type);
    m_dwLastSize = static_cast<std::uint32_t>(value.StoredSize());
    return Record(store::SetValue(m_hKey->root, m_hKey->path, NameOrDefault(name), value));
}

int CRegistry::Write(const char* name, int value) {
    // The int goes through AsNumber, so a negative value is stored as its 32-bit two's complement.
    return Write(name, static_cast<unsigned long>(AsNumber(value)));
}

int CRegistry::Write(const char* name, unsigned long value) {
    return WriteValue(name, store::Value::DWord(static_cast<std::uint32_t>(value)));
}

int CRegistry::Write(const char* name, const char* text) {
    // A null text is stored as an empty string.
    return WriteValue(name, store::Value::String(text != nullptr ? text : ""));
}

int CRegistry::Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    return WriteValue(name, store::Value::Binary(EncodeNumbers(bytes)));
}

int CRegistry::Write(const char* name, const std::vector<std::uint16_t>& words) {
    return WriteValue(name, store::Value::Binary(EncodeNumbers(words)));
}

int CRegistry::Write(const char* name, const std::vector<std::uint32_t>& dwords) {
    return WriteValue(name, store::Value::Binary(EncodeNumbers(dwords)));
}

int CRegistry::Write(const char* name, const std::vector<std::string>& strings) {
    return WriteValue(name, store::Value::Binary(EncodeStrings(strings)));
}

int CRegistry::Write(const char* name, const std::list<std::string>& strings) {
    return WriteValue(name, store::Value::Binary(EncodeStrings(strings)));
}

// Every shape is stored as one array of exactly five 32-bit numbers.
int CRegistry::WriteFiveNumbers(const char* name, const std::uint32_t (&numbers)[5]) {
    return Write(name, std::vector<std::uint32_t>(std::begin(numbers), std::end(numbers)));
}

int CRegistry::Write(const char* name, const RECT& rect) {
    // Stored in the order top, bottom, left, right, followed by a zero.
    const std::uint32_t numbers[5] = {AsNumber(rect.top), AsNumber(rect.bottom),
                                      AsNumber(rect.left), AsNumber(rect.right), 0};
    return WriteFiveNumbers(name, numbers);
}

int CRegistry::Write(const char* name, const POINT& point) {
    // Stored as x and y followed by three zeros.
    const std::uint32_t numbers[5] = {AsNumber(point.x), AsNumber(point.y), 0, 0, 0};
    return WriteFiveNumbers(name, numbers);
}

int CRegistry::Write(const char* name, const COleDateTimeSpan& span) {
    // Stored as days, hours, minutes and seconds followed by a zero.
    const std::uint32_t numbers[5] = {AsNumber(span.GetDays()), AsNumber(span.GetHours()),
                                      AsNumber(span.GetMinutes()), AsNumber(span.GetSeconds()), 0};
    return WriteFiveNumbers(name, numbers);
}

// ---- reading ---------------------------------------------------------------

int CRegistry::ReadValue(const char* name, std::size_t limit, store::Value& value) {
    // A failed query changes only the result code. On success the type and size are noted even
    // when the size limit then fails the read.
    if (!m_hKey) return Record(platform::kErrorInvalidHandle);
    const ErrorCode result =
        store::QueryValue(m_hKey->root, m_hKey->path, NameOrDefault(name), value);
    if (result != platform::kErrorSuccess) return Record(result);
    m_dwLastType = static_cast<std::uint32_t>(value.type);
    m_dwLastSize = static_cast<std::uint32_t>(value.StoredSize());
    if (value.StoredSize() > limit)
        return Record(platform::kErrorMoreData);  // the buffer would not hold it
    return Record(platform::kErrorSuccess);
}

int CRegistry::Read(const char* name, unsigned long& number) {
    store::Value value;
    // Up to four bytes are read with the first byte lowest, so data "\x01\x02" gives 0x0201. On
    // failure, number is left as it was.
    if (!ReadValue(name, 4, value)) return 0;
    std::uint32_t n = 0;
    const std::string bytes = value.IsText() ? value.data + '\0' : value.data;
    for (std::size_t i = bytes.size(); i-- > 0;)
        n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    number = n;
    return 1;
}

int CRegistry::Read(const char* name, std::string& text) {
    store::Value value;
    if (!ReadValue(name, kTextLimit, value)) return 0;
    // Whatever the type, the text ends at the first zero byte or the data's end.
    text = value.data.substr(0, value.data.find('\0'));
    return 1;
}

template <typename Decode>
int CRegistry::ReadBinary(const char* name, std::size_t limit, Decode&& decode) {
    store::Value value;
    if (!ReadValue(name, limit, value)) return 0;
    if (value.type != store::ValueType::Binary) return 1;  // the caller's object stays as it was
    // Data that does not decode is recorded as invalid-data.
    if (!decode(std::string_view(value.data))) return Record(platform::kErrorInvalidData);
    return 1;
}

int CRegistry::Read(const char* name, std::vector<std::uint8_t>& bytes) {
    return ReadBinary(name, kArrayLimit,
                      [&](std::string_view data) { return DecodeNumbers(data, bytes); });
}

int CRegistry::Read(const char* name, std::vector<std::uint16_t>& words) {
    return ReadBinary(name, kArrayLimit,
                      [&](std::string_view data) { return DecodeNumbers(data, words); });
}

int CRegistry::Read(const char* name, std::vector<std::uint32_t>& dwords) {
    return ReadBinary(name, kArrayLimit,
                      [&](std::string_view data) { return DecodeNumbers(data, dwords); });
}

int CRegistry::Read(const char* name, std::vector<std::string>& strings) {
    return ReadBinary(name, kArrayLimit,
                      [&](std::string_view data) { return DecodeStrings(data, strings); });
}

int CRegistry::Read(const char* name, std::list<std::string>& strings) {
    return ReadBinary(name, kArrayLimit,
                      [&](std::string_view data) { return DecodeStrings(data, strings); });
}

// The decoder flags an array shorter than five so that the caller gets invalid-parameter instead
// of invalid-data. Elements past the fifth are ignored.
int CRegistry::ReadFiveNumbers(const char* name, std::uint32_t (&numbers)[5]) {
    bool tooShort = false;
    const int ok = ReadBinary(name, kShapeLimit, [&](std::string_view data) {
        std::vector<std::uint32_t> decoded;
        if (!DecodeNumbers(data, decoded)) return false;
        // Sets the flag and makes the decoder return false in one step.
        if (decoded.size() < 5) return !(tooShort = true);
        std::copy_n(decoded.begin(), 5, numbers);
        return true;
    });
    if (tooShort) return Record(platform::kErrorInvalidParameter);
    return ok;
}

int CRegistry::Read(const char* name, RECT& rect) {
    // The array is prefilled from rect because a non-binary value succeeds without writing n, and
    // rect is then rebuilt from its own fields unchanged.
    std::uint32_t n[5] = {AsNumber(rect.top), AsNumber(rect.bottom), AsNumber(rect.left),
                          AsNumber(rect.right), 0};
    if (!ReadFiveNumbers(name, n)) return 0;
    // RECT's fields run left, top, right, bottom, so they are taken from the stored positions 2,
    // 0, 3 and 1.
    rect = RECT{AsSigned(n[2]), AsSigned(n[0]), AsSigned(n[3]), AsSigned(n[1])};
    return 1;
}

int CRegistry::Read(const char* name, POINT& point) {
    std::uint32_t n[5] = {AsNumber(point.x), AsNumber(point.y), 0, 0, 0};
    if (!ReadFiveNumbers(name, n)) return 0;
    point = POINT{AsSigned(n[0]), AsSigned(n[1])};
    return 1;
}

int CRegistry::Read(const char* name, COleDateTimeSpan& span) {
    std::uint32_t n[5] = {AsNumber(span.GetDays()), AsNumber(span.GetHours()),
                          AsNumber(span.GetMinutes()), AsNumber(span.GetSeconds()), 0};
    if (!ReadFiveNumbers(name, n)) return 0;
    // Rebuilt as days, hours, minutes and seconds, from the same positions they were written to.
    span = COleDateTimeSpan(AsSigned(n[0]), AsSigned(n[1]), AsSigned(n[2]), AsSigned(n[3]));
    return 1;
}

int CRegistry::DeleteValue(const char* name) {
    if (!m_hKey) return Record(platform::kErrorInvalidHandle);
    return Record(store::DeleteValue(m_hKey->root, m_hKey->path, NameOrDefault(name)));
}

// Deletes root\subKey directly; it neither needs nor changes the open key.
int CRegistry::DeleteValueKey(HKEY root, const char* subKey) {
    return Record(store::DeleteKey(root, JoinPath("", subKey)));
}
