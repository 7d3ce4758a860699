#pragma once
// CArchive: our reader and writer of the framework's object archive, the byte
// layout of schedule files and of the text wrappers' binary data.
//
// Objects and classes share one index counter that starts at 1; each new
// class record and each new object takes the next index.
//
//   null object           0000
//   new class             FFFF, schema (16 bits), name length (16 bits), name
//   class seen before     8000 | index              (index < 7FFF)
//                         7FFF, 80000000 | index    (32 bits, larger index)
//   object seen before    index                     (index < 7FFF)
//                         7FFF, index               (32 bits, larger index)
//   new object            its class (new or seen before), then its data
//
// Integers are 32-bit and words 16-bit little-endian; strings are counted
// strings (common/archive_bytes.h); a date-time or span is its status as a
// 32-bit integer (0 valid, 1 invalid, 2 null, -1 error) followed by the day count as a
// little-endian double (0.0 for a date-time that is not valid; a span must be
// valid). A list of strings is an element count (16 bits with the 32- and
// 64-bit escapes) followed by the strings, as the framework's string array
// stores itself. The counts of tasks, actions and translation strings are
// plain 32-bit integers; maps are written in key order (tasks by ID), so the
// same schedule always gives the same bytes.
//
// Reading is bounds-checked and never throws: the first failure is latched,
// later reads return zeros, and the reader reports the reason. Only classes of
// the known-class table (known_classes.h) are created, each only where a
// class derived from the expected one may stand; a class name may be 63 bytes
// at most. Objects of a schedule are never shared, so a reference back to an
// earlier object is refused when reading.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/archive_bytes.h"
#include "common/date_time_span.h"
#include "scheduler/archive/archive_hooks.h"
#include "scheduler/archive/date_time.h"
#include "scheduler/archive/object.h"

class CArchive {
  public:
    // Largest index the framework allows in one archive.
    static constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;

    // A storing archive.
    CArchive();
    // A loading archive over `bytes`, which must outlive it.
    explicit CArchive(std::string_view bytes);
    // A loading archive whose objects and values come from `source`, which
    // must outlive it.
    explicit CArchive(CArchiveValueSource& source);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    const std::string& Bytes() const { return m_writer.Bytes(); }
    // Storing: `observer` also sees every object and value written.
    void SetObserver(CArchiveObserver* observer) { m_observer = observer; }
    using SchemaMap = std::map<const CRuntimeClass*, std::uint16_t>;
    // Storing, or loading from a source: these classes in an older schema, so
    // an old file is written again as it was.
    void SetOlderSchemas(SchemaMap schemas) { m_olderSchemas = std::move(schemas); }
    // Loading: the classes recorded with a schema older than their own.
    SchemaMap OlderSchemas() const;

    // --- objects and classes
    void WriteObject(const CObject* object);
    void WriteClass(const CRuntimeClass& runtimeClass);
    // Reads one object of `expected` or a class derived from it; a null
    // object is accepted only when `allowNull`.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass& expected, bool allowNull);
    template <typename T>
    std::unique_ptr<T> ReadObjectAs(const CRuntimeClass& expected, bool allowNull) {
        std::unique_ptr<CObject> object = ReadObject(expected, allowNull);
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }
    // The class record of a base layer: written, or read and required to be
    // exactly `runtimeClass`.
    void SerializeClass(const CRuntimeClass& runtimeClass);
    // The schema this archive recorded for the class (reading), or the class's
    // own schema (writing).
    std::uint16_t GetObjectSchema(const CRuntimeClass& runtimeClass) const;

    // --- values: each writes when storing and reads when loading
    void Int(std::int32_t& value);
    void UInt(std::uint32_t& value);
    void Word(std::uint16_t& value);
    void Double(double& value);
    void String(std::string& text);
    void StringList(std::vector<std::string>& strings);
    // A 32-bit count, then each key and value, in key order.
    void StringMap(std::map<std::string, std::string>& map);
    void Date(COleDateTime& value);
    void Span(COleDateTimeSpan& value);
    // The version integer each Serialize writes first; read and dropped.
    void Version(std::int32_t schema);

    // --- loading state
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    void Fail(const std::string& reason);
    bool AtEnd() const { return m_reader.Remaining() == 0; }

  private:
    enum class EntryKind : std::uint8_t { Class, Object };
    struct LoadEntry {
        EntryKind kind;
        const CRuntimeClass* runtimeClass;
    };

    const CRuntimeClass* ReadClassRecord(bool& isObjectReference, std::uint32_t& objectIndex,
                                         bool& isNull);
    const CRuntimeClass* LoadNewClass();
    bool NextIndex(std::uint32_t& index);
    // True when the source filled the value; reports it to the observer.
    bool Hooked(const ArchiveValue& value);
    std::unique_ptr<CObject> ReadSourcedObject(const CRuntimeClass& expected, bool allowNull);
    std::unique_ptr<CObject> CreateAndLoad(const CRuntimeClass& runtimeClass);

    bool m_storing;
    ArchiveWriter m_writer;
    ArchiveReader m_reader{std::string_view()};
    std::string m_error;
    std::uint32_t m_nMapCount = 1;
    int m_depth = 0;
    CArchiveObserver* m_observer = nullptr;
    CArchiveValueSource* m_source = nullptr;
    // Inside a compound value (a date, a list): its parts are not values of
    // their own to the hooks.
    bool m_inCompound = false;
    SchemaMap m_olderSchemas;
    // Storing: index of each class and object written.
    std::unordered_map<const void*, std::uint32_t> m_storeMap;
    // Loading: what each index stands for, and the schema recorded per class.
    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const CRuntimeClass*, std::uint16_t> m_loadedSchemas;
};

// Reads one object of `expected` (or derived) from the whole of `bytes`:
// trailing bytes, or any failure, give null and the reason in `error`.
std::unique_ptr<CObject> ReadArchiveObject(std::string_view bytes, const CRuntimeClass& expected,
                                           std::string& error);
// The archive bytes of one object; `observer`, if any, sees what is written.
std::string WriteArchiveObject(const CObject& object, CArchiveObserver* observer = nullptr);
// One object of `expected` (or derived) built from `source`; null and the
// reason in `error` on failure.
std::unique_ptr<CObject> LoadArchiveObject(CArchiveValueSource& source,
                                           const CRuntimeClass& expected, std::string& error);
