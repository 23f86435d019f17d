// Internal to platform/storage: the IStorage, IStream and IEnumSTATSTG
// objects over an open compound file, and the bookkeeping of what is open
// (so that an element opens once, and whatever was opened through a storage
// that is released or reverted reports STG_E_REVERTED). One thread at a time.
#pragma once

#include "platform/storage/compoundfile_p.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace storage {

class COpenElement;

// Shared by every object of one root; lives until the last of them.
struct CRootContext {
    std::unique_ptr<CompoundFile> file;  // null once the root was released
    std::u16string name;                 // the root's name in Stat
    std::map<std::uint32_t, std::vector<COpenElement*>> opens;  // open, not reverted

    bool IsOpen(std::uint32_t id) const;
};

// The part of an open stream or storage that tracks where it came from.
class COpenElement {
public:
    COpenElement(std::shared_ptr<CRootContext> context, std::uint32_t id, DWORD mode, COpenElement* parent);
    virtual ~COpenElement();
    COpenElement(const COpenElement&) = delete;
    COpenElement& operator=(const COpenElement&) = delete;

    // This element and everything opened through it stop working.
    void RevertTree();
    // Everything opened through this element stops working.
    void RevertChildren();

protected:
    enum class Need { Read, Write };
    bool CanRead() const { return (m_mode & 3) != STGM_WRITE; }
    bool CanWrite() const { return (m_mode & 3) != STGM_READ; }
    // STG_E_REVERTED once reverted, STG_E_ACCESSDENIED without the access.
    HRESULT Usable(Need need) const
    {
        if (m_bReverted)
            return STG_E_REVERTED;
        return (need == Need::Read ? CanRead() : CanWrite()) ? S_OK : STG_E_ACCESSDENIED;
    }
    // What Stat refuses before it looks at the element: no STATSTG, a
    // reverted element, flags other than STATFLAG_NONAME and STATFLAG_NOOPEN.
    HRESULT CheckStatRequest(const STATSTG* out, DWORD flags) const
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        if (m_bReverted)
            return STG_E_REVERTED;
        if (flags & ~DWORD{STATFLAG_NONAME | STATFLAG_NOOPEN})
            return STG_E_INVALIDFLAG;
        return S_OK;
    }
    CompoundFile& File() const { return *m_pContext->file; }

    std::shared_ptr<CRootContext> m_pContext;
    std::uint32_t m_id;
    DWORD m_mode;
    bool m_bReverted = false;
    COpenElement* m_pParent;  // the storage it was opened through; null for the root
    std::vector<COpenElement*> m_children;
};

// A root storage over a compound file, which it owns from now on. name is
// what Stat reports (the path, or empty).
HRESULT MakeRootStorage(std::unique_ptr<CompoundFile> file, const std::u16string& name, DWORD mode,
                        IStorage** storage);

}  // namespace storage
