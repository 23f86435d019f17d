// CExternalData: an item's reference to an outside file that its content
// stands for: the file's name and five state flags (group 0x4000000). Notes
// and image items hold one as a content part; a change of the flags tells
// the record's owner. Stream form: the file name (helper text), then the
// flag word as int32. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/Flags.h"

#include <string>

class CQBXStreamHelper;

class CExternalData : public CContent, public CContentOwner {
public:
    static constexpr unsigned long EXF_OPEN = 0x4000001;
    static constexpr unsigned long EXF_MODIFIED = 0x4000002;
    static constexpr unsigned long EXF_LOADED = 0x4000004;
    static constexpr unsigned long EXF_LOAD_FAIL = 0x4000008;
    static constexpr unsigned long EXF_EXTERNAL = 0x4000010;

    CExternalData();
    // Everything, the owner included.
    CExternalData(const CExternalData& other);
    // The file name and the flag word; the owner stays.
    CExternalData& operator=(const CExternalData& other);
    ~CExternalData() override = default;

    const char* GetExtFileName() const { return m_csFileName.c_str(); }
    void SetExtFileName(const char* pName) { m_csFileName = pName ? pName : ""; }
    CExternalDataFlags& GetFlags() { return m_Flags; }
    const CExternalDataFlags& GetFlags() const { return m_Flags; }

    bool IsExfOpen() const { return m_Flags.IsFlagOn(EXF_OPEN); }
    bool IsExfModified() const { return m_Flags.IsFlagOn(EXF_MODIFIED); }
    bool IsExfLoaded() const { return m_Flags.IsFlagOn(EXF_LOADED); }
    bool IsExfLoadFail() const { return m_Flags.IsFlagOn(EXF_LOAD_FAIL); }
    bool IsExfExternal() const { return m_Flags.IsFlagOn(EXF_EXTERNAL); }
    void SetExfOpen(bool on) { Set(EXF_OPEN, on); }
    void SetExfModified(bool on) { Set(EXF_MODIFIED, on); }
    void SetExfLoaded(bool on) { Set(EXF_LOADED, on); }
    void SetExfLoadFail(bool on) { Set(EXF_LOAD_FAIL, on); }
    void SetExfExternal(bool on) { Set(EXF_EXTERNAL, on); }

    // Raise the stream helper's errors on a short stream.
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

    virtual unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    virtual unsigned GetDiskSizeEstimate() const;

    bool operator==(const CExternalData& other) const
    {
        return m_csFileName == other.m_csFileName && m_Flags == other.m_Flags;
    }

private:
    // The flag word's changes go on to the record's owner.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override { NotifyOwner(notification, pNtf); }
    void Set(unsigned long flag, bool on) { on ? m_Flags.SetFlagOn(flag) : m_Flags.SetFlagOff(flag); }

    std::string m_csFileName;
    CExternalDataFlags m_Flags;
};
