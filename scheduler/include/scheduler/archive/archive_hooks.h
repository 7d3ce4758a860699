#pragma once
// Hooks that let a schedule's own Serialize functions drive another format:
// an observer sees every typed value a storing archive writes, in order, and
// a value source feeds a loading archive the values instead of bytes. Each
// Serialize then describes its fields once for both the binary and the text
// form.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "common/date_time_span.h"
#include "scheduler/archive/date_time.h"

class CArchive;
struct CRuntimeClass;

// One typed value of a Serialize call, by address.
using ArchiveValue =
    std::variant<std::int32_t*, std::uint32_t*, std::uint16_t*, double*, std::string*,
                 std::vector<std::string>*, std::map<std::string, std::string>*, COleDateTime*,
                 COleDateTimeSpan*>;

class CArchiveObserver {
  public:
    virtual ~CArchiveObserver() = default;
    // A new object begins (its fields follow) or a null object stands here.
    virtual void OnObjectBegin(const CRuntimeClass& runtimeClass) = 0;
    virtual void OnNullObject() = 0;
    virtual void OnObjectEnd() = 0;
    // The version number that starts each class layer of an object.
    virtual void OnLayer() = 0;
    virtual void OnValue(const ArchiveValue& value) = 0;
};

class CArchiveValueSource {
  public:
    virtual ~CArchiveValueSource() = default;
    // The class of the object that stands here, or null for none; on error
    // fails `ar` and returns null.
    virtual const CRuntimeClass* BeginObject(const CRuntimeClass& expected, bool allowNull,
                                             CArchive& ar) = 0;
    virtual void EndObject(CArchive& ar) = 0;
    virtual void OnLayer(CArchive& ar) = 0;
    // Sets the value, leaves it as it is (its default), or fails `ar`.
    virtual void Fill(const ArchiveValue& value, CArchive& ar) = 0;
};
