// CObject: the root of the framework's objects, as far as the libraries
// hand objects around by it (a scope tracer's dump, an archive's objects),
// and CRuntimeClass, the run-time class of the objects that an archive
// writes and reads by pointer: its name, its schema number and the function
// that makes a new object of it. The classes are registered by name with
// mfcfile's archive (QBX_IMPLEMENT_SERIAL, platform/mfcfile/afxarchive.h).
#pragma once

#include <cstdint>

class CArchive;
class CObject;

// The top bit of a schema: records of other schema numbers are accepted and
// their reader asks the archive which one it reads (GetObjectSchema).
inline constexpr std::uint32_t VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* m_lpszClassName;
    std::uint32_t m_wSchema;               // 0xFFFF for classes that are not serialized
    CObject* (*m_pfnCreateObject)();       // null when objects cannot be made by name
    const CRuntimeClass* m_pBaseClass;     // null for CObject

    // A new object of the class (the caller's), or null when it has no
    // creation function. Raises std::bad_alloc when memory runs out.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
            if (c == base)
                return true;
        }
        return false;
    }
};

class CObject {
public:
    virtual ~CObject() = default;

    static inline const CRuntimeClass classCObject{"CObject", 0xFFFF, nullptr, nullptr};
    // The object's class; CObject's for objects of classes not registered
    // for archives.
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    // Reads or writes the object's record; nothing by default.
    virtual void Serialize(CArchive&) {}
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

// Dynamic creation by class, as MFC's DECLARE_DYNCREATE: the class's run-time
// class makes a new object of it (not serialized, not registered by name).
#define QBX_DECLARE_DYNCREATE(cls)                                                       \
public:                                                                                  \
    static const CRuntimeClass class##cls;                                               \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }        \
    static CObject* CreateObject();

#define QBX_IMPLEMENT_DYNCREATE(cls, base)                                               \
    CObject* cls::CreateObject() { return new cls; }                                     \
    const CRuntimeClass cls::class##cls{#cls, 0xFFFF, &cls::CreateObject, RUNTIME_CLASS(base)};
