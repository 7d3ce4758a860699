/*
 * Reads and writes objects in a tagged binary format and drives each class's Serialize through it.
 * An object is preceded by a class record, either a full new-class record or a back-reference, and
 * classes and objects share one index counter. The same value calls (Int, String, Date, Version
 * and the rest) write when storing and read when loading. A third mode takes values from a
 * CArchiveValueSource, and an optional observer is told about objects, layers and values. Loading
 * stops at the first failure: Fail keeps that reason, later reads give zero values, and the entry
 * points return null with the error.
 */
#include "scheduler/archive/archive.h"

#include <cmath>
#include <cstdio>

#include "scheduler/archive/known_classes.h"

namespace {

// Tag words: 0 is the null object and 0xFFFF opens a new class record. A word with the top bit set
// refers to an earlier class by index; any other word refers to an earlier object. 0x7FFF
// announces a 32-bit index whose top bit (kBigClassTag) marks a class.
constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
// Longest class name accepted when loading.
constexpr std::size_t kMaxClassNameLength = 63;
// Schedule > task > trigger > program object is the deepest legal nesting.
constexpr int kMaxDepth = 8;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

// A name from the file as it may go to a terminal or a log: bytes outside
// printable ASCII (a terminal's escape sequences among them) as \xNN.
std::string EscapedName(const std::string& name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is doubled so an escape in the output cannot be confused with name bytes;
        // a byte 0x1B comes out as \x1B.
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= kFirstPrintable && byte <= kLastPrintable) {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

// Marks the parts of a compound value (a date, a list, a version) so the
// hooks see the compound once.
class CompoundScope {
  public:
    // The previous flag is restored rather than cleared, so a compound nested in another leaves
    // the outer one still marked.
    explicit CompoundScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~CompoundScope() { m_flag = m_previous; }
    CompoundScope(const CompoundScope&) = delete;
    CompoundScope& operator=(const CompoundScope&) = delete;

  private:
    bool& m_flag;
    bool m_previous;
};

}  // namespace

// Storing mode: bytes go to m_writer, and Bytes() returns them.
CArchive::CArchive() : m_storing(true) {}

// Loading from a value source: values come from the source through Hooked, and no class records
// are read.
CArchive::CArchive(CArchiveValueSource& source) : m_storing(false), m_source(&source) {}

CArchive::CArchive(std::string_view bytes) : m_storing(false), m_reader(bytes) {
    // Slot 0 stands for the null tag, so the first class or object loaded sits at index 1, and
    // index 0 is never a valid class reference.
    m_loadArray.push_back({});
}

void CArchive::Fail(const std::string& reason) {
    // Only the first reason is kept, so later failures that follow from it do not overwrite it.
    if (m_error.empty()) m_error = reason.empty() ? "archive error" : reason;
}

bool CArchive::NextIndex(std::uint32_t& index) {
    // One counter numbers classes and objects together; past kMaxMapCount the archive fails and
    // nothing more is indexed.
    if (m_nMapCount > kMaxMapCount) {
        Fail("too many objects in the archive");
        return false;
    }
    index = m_nMapCount++;
    return true;
}

// ---------------------------------------------------------------- storing

void CArchive::WriteClass(const CRuntimeClass& runtimeClass) {
    const auto seen = m_storeMap.find(&runtimeClass);
    if (seen != m_storeMap.end()) {
        // Example: a class recorded at index 3 is written as 0x8003. From index 0x7FFF on, the
        // word 0x7FFF is followed by 0x80000000 | index.
        if (seen->second < kBigObjectTag) {
            m_writer.WriteWord(static_cast<std::uint16_t>(kClassTag | seen->second));
        } else {
            m_writer.WriteWord(kBigObjectTag);
            m_writer.WriteDWord(kBigClassTag | seen->second);
        }
        return;
    }
    const std::string_view name = runtimeClass.m_lpszClassName;
    // A class not yet written gets the full record: tag, schema, name length and name bytes. The
    // schema comes from GetObjectSchema, which can give an older one.
    m_writer.WriteWord(kNewClassTag);
    m_writer.WriteWord(GetObjectSchema(runtimeClass));
    m_writer.WriteWord(static_cast<std::uint16_t>(name.size()));
    m_writer.WriteRaw(name);
    std::uint32_t index = 0;
    if (NextIndex(index)) m_storeMap[&runtimeClass] = index;
}

void CArchive::WriteObject(const CObject* object) {
    if (object == nullptr) {
        if (m_observer != nullptr) m_observer->OnNullObject();
        m_writer.WriteWord(kNullTag);
        return;
    }
    const auto seen = m_storeMap.find(object);
    if (seen != m_storeMap.end()) {
        if (seen->second < kBigObjectTag) {
            // An object already written is referenced by its index alone, and its fields are not
            // written again.
            m_writer.WriteWord(static_cast<std::uint16_t>(seen->second));
        } else {
            m_writer.WriteWord(kBigObjectTag);
            m_writer.WriteDWord(seen->second);
        }
        return;
    }
    // The class record takes its index before the object does, the same order the loader counts
    // them.
    WriteClass(object->GetRuntimeClass());
    std::uint32_t index = 0;
    if (NextIndex(index)) m_storeMap[object] = index;
    if (m_observer != nullptr) m_observer->OnObjectBegin(object->GetRuntimeClass());
    // Serialize only reads when loading; a stored object is left unchanged.
    const_cast<CObject*>(object)->Serialize(*this);
    if (m_observer != nullptr) m_observer->OnObjectEnd();
}

// ---------------------------------------------------------------- loading

const CRuntimeClass* CArchive::LoadNewClass() {
    std::uint16_t schema = 0;
    std::uint16_t length = 0;
    std::string name;
    if (!m_reader.ReadWord(schema) || !m_reader.ReadWord(length)) {
        Fail("truncated class record");
        return nullptr;
    }
    // The name length must be 1 to kMaxClassNameLength, and that many bytes must be present.
    if (length == 0 || length > kMaxClassNameLength || !m_reader.ReadRaw(length, name)) {
        Fail("bad class name in class record");
        return nullptr;
    }
    const CRuntimeClass* runtimeClass = FindKnownClass(name);
    if (runtimeClass == nullptr) {
        Fail("unknown class \"" + EscapedName(name) + "\"");
        return nullptr;
    }
    // Schema 0 and schemas newer than the known class are refused; older ones are accepted and
    // recorded for GetObjectSchema.
    if (schema == 0 || schema > runtimeClass->m_wSchema) {
        Fail("unsupported schema " + std::to_string(schema) + " of class " + EscapedName(name));
        return nullptr;
    }
    // A class may have only one new-class record per archive; later uses must reference it by
    // index.
    if (m_loadedSchemas.count(runtimeClass) != 0) {
        Fail("class " + name + " recorded twice");
        return nullptr;
    }
    std::uint32_t index = 0;
    if (!NextIndex(index)) return nullptr;
    // The entry is pushed only after NextIndex succeeds, keeping positions in m_loadArray in step
    // with the shared counter.
    m_loadArray.push_back({EntryKind::Class, runtimeClass});
    m_loadedSchemas[runtimeClass] = schema;
    return runtimeClass;
}

const CRuntimeClass* CArchive::ReadClassRecord(bool& isObjectReference, std::uint32_t& objectIndex,
                                               bool& isNull) {
    isObjectReference = false;
    isNull = false;
    std::uint16_t tag = 0;
    if (!m_reader.ReadWord(tag)) {
        Fail("truncated archive: object tag missing");
        return nullptr;
    }
    if (tag == kNewClassTag) return LoadNewClass();

    std::uint32_t objectTag = 0;
    if (tag == kBigObjectTag) {
        if (!m_reader.ReadDWord(objectTag)) {
            Fail("truncated archive: large index missing");
            return nullptr;
        }
    } else {
        // A short tag is widened to the 32-bit form by moving its top bit to bit 31: 0x8003
        // becomes 0x80000003 (class 3), and 0x0005 stays object 5.
        objectTag = (static_cast<std::uint32_t>(tag & kClassTag) << 16) | (tag & 0x7FFFu);
    }
    // Without the class bit the tag refers to an object, and 0 is the null object; the caller
    // decides what either means.
    if ((objectTag & kBigClassTag) == 0) {
        isObjectReference = true;
        objectIndex = objectTag;
        isNull = objectTag == 0;
        return nullptr;
    }
    const std::uint32_t classIndex = objectTag & ~kBigClassTag;
    // A class reference must point inside m_loadArray at an entry that is a class, not an object.
    if (classIndex == 0 || classIndex >= m_loadArray.size() ||
        m_loadArray[classIndex].kind != EntryKind::Class) {
        Fail("bad class reference " + std::to_string(classIndex));
        return nullptr;
    }
    return m_loadArray[classIndex].runtimeClass;
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass& expected, bool allowNull) {
    if (Failed()) return nullptr;
    if (m_source != nullptr) return ReadSourcedObject(expected, allowNull);
    bool isObjectReference = false;
    bool isNull = false;
    std::uint32_t objectIndex = 0;
    const CRuntimeClass* runtimeClass = ReadClassRecord(isObjectReference, objectIndex, isNull);
    if (Failed()) return nullptr;
    // Shared references are refused, so every loaded object must be written in full where it
    // belongs; a null is accepted only when allowNull is true.
    if (isObjectReference) {
        if (!isNull)
            Fail("shared object reference " + std::to_string(objectIndex) +
                 " where a new object belongs");
        else if (!allowNull)
            Fail(std::string("missing object of class ") + expected.m_lpszClassName);
        return nullptr;
    }
    // The recorded class must derive from the expected one and have a creation function.
    if (!runtimeClass->IsDerivedFrom(expected) || runtimeClass->m_pfnCreateObject == nullptr) {
        Fail(std::string("class ") + runtimeClass->m_lpszClassName + " where " +
             expected.m_lpszClassName + " belongs");
        return nullptr;
    }
    std::uint32_t index = 0;
    if (!NextIndex(index)) return nullptr;
    // The object's slot is taken before its fields are read, so objects nested in it get later
    // indices.
    m_loadArray.push_back({EntryKind::Object, runtimeClass});
    return CreateAndLoad(*runtimeClass);
}

std::unique_ptr<CObject> CArchive::CreateAndLoad(const CRuntimeClass& runtimeClass) {
    // kMaxDepth bounds the recursion through nested Serialize calls; m_depth counts the objects
    // being loaded at once.
    if (m_depth >= kMaxDepth) {
        Fail("objects nested too deeply");
        return nullptr;
    }
    std::unique_ptr<CObject> object = runtimeClass.m_pfnCreateObject();
    ++m_depth;
    object->Serialize(*this);
    --m_depth;
    // A failure anywhere inside, nested objects included, discards the whole object.
    if (Failed()) return nullptr;
    return object;
}

std::unique_ptr<CObject> CArchive::ReadSourcedObject(const CRuntimeClass& expected,
                                                     bool allowNull) {
    // The source picks the class or returns nullptr for no object; a null is an error only when
    // allowNull is false.
    const CRuntimeClass* runtimeClass = m_source->BeginObject(expected, allowNull, *this);
    if (Failed() || runtimeClass == nullptr) {
        if (!Failed() && !allowNull)
            Fail(std::string("missing object of class ") + expected.m_lpszClassName);
        return nullptr;
    }
    if (!runtimeClass->IsDerivedFrom(expected) || runtimeClass->m_pfnCreateObject == nullptr) {
        Fail(std::string("class ") + runtimeClass->m_lpszClassName + " where " +
             expected.m_lpszClassName + " belongs");
        return nullptr;
    }
    std::unique_ptr<CObject> object = CreateAndLoad(*runtimeClass);
    // EndObject is called only for an object loaded without failure.
    if (!Failed()) m_source->EndObject(*this);
    return Failed() ? nullptr : std::move(object);
}

void CArchive::SerializeClass(const CRuntimeClass& runtimeClass) {
    if (m_storing) {
        WriteClass(runtimeClass);
        return;
    }
    // A value source carries no class records, so nothing is read here.
    if (Failed() || m_source != nullptr) return;
    bool isObjectReference = false;
    bool isNull = false;
    std::uint32_t objectIndex = 0;
    const CRuntimeClass* found = ReadClassRecord(isObjectReference, objectIndex, isNull);
    if (Failed()) return;
    // Loading requires a record naming exactly this class here, whether it is a new record or a
    // reference.
    if (isObjectReference || found != &runtimeClass)
        Fail(std::string("class record of ") + runtimeClass.m_lpszClassName + " expected");
}

std::uint16_t CArchive::GetObjectSchema(const CRuntimeClass& runtimeClass) const {
    // When storing or loading from a source, a schema found in m_olderSchemas overrides the
    // class's current one.
    if (m_storing || m_source != nullptr) {
        const auto older = m_olderSchemas.find(&runtimeClass);
        return older != m_olderSchemas.end() ? older->second : runtimeClass.m_wSchema;
    }
    // When loading bytes, this is the schema from the archive's class record, or 0 before that
    // class has been seen, which makes every "schema > n" test false.
    const auto found = m_loadedSchemas.find(&runtimeClass);
    return found == m_loadedSchemas.end() ? 0 : found->second;
}

CArchive::SchemaMap CArchive::OlderSchemas() const {
    SchemaMap older;
    // Only classes loaded at an older schema than their current one are listed.
    for (const auto& [runtimeClass, schema] : m_loadedSchemas)
        if (schema < runtimeClass->m_wSchema) older[runtimeClass] = schema;
    return older;
}

// ---------------------------------------------------------------- values

bool CArchive::Hooked(const ArchiveValue& value) {
    // Parts of a compound are not reported separately. With a source, the source fills the value
    // and the normal read is skipped; an observer is only told about the value.
    if (m_inCompound) return false;
    if (m_source != nullptr) {
        if (!Failed()) m_source->Fill(value, *this);
        return true;
    }
    if (m_observer != nullptr) m_observer->OnValue(value);
    return false;
}

void CArchive::Int(std::int32_t& value) {
    if (Hooked(&value)) return;
    if (m_storing) return m_writer.WriteInt32(value);
    // After the first failure every read yields 0 without touching the reader, so Serialize code
    // can run to its end without checks.
    if (Failed() || !m_reader.ReadInt32(value)) {
        value = 0;
        Fail("truncated archive: integer missing");
    }
}

void CArchive::UInt(std::uint32_t& value) {
    if (Hooked(&value)) return;
    if (m_storing) return m_writer.WriteDWord(value);
    if (Failed() || !m_reader.ReadDWord(value)) {
        value = 0;
        Fail("truncated archive: integer missing");
    }
}

void CArchive::Word(std::uint16_t& value) {
    if (Hooked(&value)) return;
    if (m_storing) return m_writer.WriteWord(value);
    if (Failed() || !m_reader.ReadWord(value)) {
        value = 0;
        Fail("truncated archive: word missing");
    }
}

void CArchive::Double(double& value) {
    if (Hooked(&value)) return;
    if (m_storing) return m_writer.WriteDouble(value);
    if (Failed() || !m_reader.ReadDouble(value)) {
        value = 0.0;
        Fail("truncated archive: number missing");
    }
}

void CArchive::String(std::string& text) {
    if (Hooked(&text)) return;
    if (m_storing) return m_writer.WriteString(text);
    if (Failed() || !m_reader.ReadString(text)) {
        text.clear();
        Fail("truncated archive: string missing");
    }
}

void CArchive::StringList(std::vector<std::string>& strings) {
    if (Hooked(&strings)) return;
    const CompoundScope scope(m_inCompound);
    if (m_storing) {
        m_writer.WriteCount(strings.size());
        // Each element goes through String, which skips the hooks while the scope is active.
        for (std::string& text : strings) String(text);
        return;
    }
    strings.clear();
    std::uint64_t count = 0;
    if (Failed() || !m_reader.ReadCount(count, 1)) {
        Fail("truncated archive: string count missing");
        return;
    }
    for (std::uint64_t i = 0; i < count && !Failed(); ++i) {
        std::string text;
        String(text);
        strings.push_back(std::move(text));
    }
}

void CArchive::StringMap(std::map<std::string, std::string>& map) {
    if (Hooked(&map)) return;
    const CompoundScope scope(m_inCompound);
    // The count is an int32 both ways: the map's size when storing, replaced by the stored count
    // when loading.
    std::int32_t count = static_cast<std::int32_t>(map.size());
    Int(count);
    if (m_storing) {
        for (auto& [key, value] : map) {
            // Map keys are const, so String gets a copy.
            std::string k = key;
            String(k);
            String(value);
        }
        return;
    }
    map.clear();
    // A negative count fails the archive, and the loop below then does not run.
    if (count < 0) Fail("negative string count");
    for (std::int32_t i = 0; i < count && !Failed(); ++i) {
        std::string key, value;
        String(key);
        String(value);
        map[key] = std::move(value);
    }
}

void CArchive::Date(COleDateTime& value) {
    if (Hooked(&value)) return;
    const CompoundScope scope(m_inCompound);
    std::int32_t status = value.GetStatus();
    // Only a valid date's day value is written; any other status stores 0.0 days.
    double days = value.GetStatus() == COleDateTime::valid ? value.ToVariantDate() : 0.0;
    Int(status);
    Double(days);
    if (m_storing || Failed()) return;
    // Loading accepts only statuses from error to null; a status other than valid is set after the
    // date is rebuilt from the days.
    if (status < COleDateTime::error || status > COleDateTime::null) {
        Fail("bad date-time status " + std::to_string(status));
        return;
    }
    value = COleDateTime::FromVariantDate(days);
    if (status != COleDateTime::valid)
        value.SetStatus(static_cast<COleDateTime::DateTimeStatus>(status));
}

void CArchive::Span(COleDateTimeSpan& value) {
    if (Hooked(&value)) return;
    const CompoundScope scope(m_inCompound);
    std::int32_t status = 0;
    // The status is always written as 0, so loading refuses any other value.
    double days = value.GetTotalDays();
    Int(status);
    Double(days);
    if (m_storing || Failed()) return;
    // A time span longer than the date range means nothing to a schedule.
    if (status != 0 || !std::isfinite(days) || std::fabs(days) > 3650000.0) {
        Fail("bad date-time span");
        return;
    }
    value = COleDateTimeSpan(days);
}

void CArchive::Version(std::int32_t schema) {
    if (m_source != nullptr) {
        // A source gets a layer notice instead of a version integer, and nothing is read.
        if (!Failed()) m_source->OnLayer(*this);
        return;
    }
    if (m_observer != nullptr && !m_inCompound) m_observer->OnLayer();
    const CompoundScope scope(m_inCompound);
    // The version integer is handled inside a compound scope so the observer sees OnLayer instead
    // of a plain value; the value read is not checked.
    std::int32_t stored = schema;
    Int(stored);
}

std::unique_ptr<CObject> ReadArchiveObject(std::string_view bytes, const CRuntimeClass& expected,
                                           std::string& error) {
    CArchive ar(bytes);
    std::unique_ptr<CObject> object = ar.ReadObject(expected, false);
    // The whole buffer must hold exactly one object; bytes left after it fail the load.
    if (!ar.Failed() && !ar.AtEnd()) ar.Fail("unexpected bytes after the object");
    if (ar.Failed()) {
        error = ar.Error();
        return nullptr;
    }
    return object;
}

std::string WriteArchiveObject(const CObject& object, CArchiveObserver* observer) {
    CArchive ar;
    ar.SetObserver(observer);
    ar.WriteObject(&object);
    return ar.Bytes();
}

std::unique_ptr<CObject> LoadArchiveObject(CArchiveValueSource& source,
                                           const CRuntimeClass& expected, std::string& error) {
    CArchive ar(source);
    // There is no end-of-input check here; the source decides what it holds.
    std::unique_ptr<CObject> object = ar.ReadObject(expected, false);
    if (ar.Failed()) {
        error = ar.Error();
        return nullptr;
    }
    return object;
}
