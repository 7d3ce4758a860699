#pragma once
// The root of every stored scheduler class, and the runtime class record that
// names it in an archive. The class name and schema number written for each
// class are part of the schedule file format.
#include <cstdint>
#include <memory>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    std::uint16_t m_wSchema;
    const CRuntimeClass* m_pBaseClass;
    // Null for classes that are only ever stored as a base layer.
    std::unique_ptr<CObject> (*m_pfnCreateObject)();

    bool IsDerivedFrom(const CRuntimeClass& base) const;
};

class CObject {
  public:
    // The root of every chain of base classes; never written.
    static const CRuntimeClass classCObject;

    virtual ~CObject() = default;
    virtual const CRuntimeClass& GetRuntimeClass() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
    bool IsKindOf(const CRuntimeClass& base) const { return GetRuntimeClass().IsDerivedFrom(base); }

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// In a class body: the runtime class of a stored class.
#define VESK_DECLARE_SERIAL(ClassName)                      \
  public:                                                   \
    static const CRuntimeClass class##ClassName;            \
    const CRuntimeClass& GetRuntimeClass() const override { \
        return class##ClassName;                            \
    }

// In its source file: name, base and schema; the class can be created when an
// archive names it.
#define VESK_IMPLEMENT_SERIAL(ClassName, BaseClassName, Schema)   \
    const CRuntimeClass ClassName::class##ClassName = {           \
        #ClassName, Schema, &BaseClassName::class##BaseClassName, \
        []() -> std::unique_ptr<CObject> { return std::make_unique<ClassName>(); }}

// A stored class that archives never create on their own (a base layer).
#define VESK_IMPLEMENT_BASE(ClassName, BaseClassName, Schema) \
    const CRuntimeClass ClassName::class##ClassName = {       \
        #ClassName, Schema, &BaseClassName::class##BaseClassName, nullptr}
