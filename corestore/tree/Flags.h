// CFlags: a 32-bit word of yes/no properties that reports every change to
// its owner (QN_CHANGED, or the word class's own number). Each word
// class has a group number g (1 to 11); its flag constants carry g in bits
// 24 to 27 above the flag's bit, so that a constant of another word class
// is recognised and refused with an assertion ("!\"Invalid ... flag\"") and
// never touches the word. The stored word holds flag bits only. The thread
// that owns the model uses them.
//
//   g  class                   accepts a constant when
//   1  CElementFlags           bit 24 set, or the constant is 0
//   2  CMessageFlags           bit 25 set
//   3  CEmailNodeFlags         bits 24 and 25 set
//   4  CExternalDataFlags      bit 26 set, or the constant is 0
//   5  CCaptionInfoFlags       bits 24 and 26 set
//   6  CFileNodeFlags          bits 25 and 26 set
//   7  CFormFlags              bits 24, 25 and 26 set
//   8  CNoteFlags              bit 27 set
//   9  CDeliveryNodeFlags      bits 24 and 27 set
//   10 CEmailFilterNodeFlags   bits 25 and 27 set
//   11 CRemoteFileFlags        bits 24, 25 and 27 set
#pragma once

#include "corestore/tree/Content.h"

class CFlags : public CContent {
public:
    CFlags() = default;
    // Owner, hold count and word.
    CFlags(const CFlags& other) = default;
    // The word only.
    CFlags& operator=(const CFlags& other)
    {
        m_dwFlags = other.m_dwFlags;
        return *this;
    }
    // Stores a word read back from a file, unchecked and silently.
    CFlags& operator=(unsigned long value)
    {
        m_dwFlags = static_cast<std::uint32_t>(value);
        return *this;
    }

    unsigned long GetFlags() const { return m_dwFlags; }
    operator unsigned long() const { return m_dwFlags; }
    bool operator==(const CFlags& other) const { return m_dwFlags == other.m_dwFlags; }
    bool operator!=(const CFlags& other) const { return m_dwFlags != other.m_dwFlags; }

    // False for a refused constant; else whether any of its bits is set.
    bool IsFlagOn(unsigned long flag) const;
    // Each applies an accepted constant and notifies the owner when the
    // word changed; a refused constant changes nothing.
    void SetFlagOn(unsigned long flag);
    void SetFlagOff(unsigned long flag);
    // The word becomes the constant's bits.
    void SetFlags(unsigned long value);
    // The same with the other word's stored value, which holds no group
    // bits: a class that needs them refuses it unless it is 0 and accepted.
    void SetFlags(const CFlags& other) { SetFlags(other.m_dwFlags); }

    // A plain word belongs to no group: it asserts and accepts, and its
    // conversion asserts and answers 0, so it never sets a bit.
    virtual bool VerifyFlag(unsigned long flag) const;
    virtual unsigned long ConvertFlag(unsigned long flag) const;

private:
    void Change(std::uint32_t word);

    std::uint32_t m_dwFlags = 0;
};

namespace flagsdetail {

// A word class of one group: accepts a constant when all of kRequired's
// bits are set (or the constant is 0 and kZeroOk), and strips its own group
// bits only: an item word (g = 1) tests a caption constant (g = 5) with
// bit 26 still in it.
template <unsigned kGroup, unsigned long kRequired, bool kZeroOk, const char* kInvalidText>
class CGroupFlags : public CFlags {
public:
    static constexpr unsigned long kGroupBits = static_cast<unsigned long>(kGroup) << 24;
    using CFlags::operator=;

    bool VerifyFlag(unsigned long flag) const override;
    unsigned long ConvertFlag(unsigned long flag) const override { return flag & ~kGroupBits; }
};

extern const char kInvalidElement[];
extern const char kInvalidMessage[];
extern const char kInvalidEmailNode[];
extern const char kInvalidExternalData[];
extern const char kInvalidCaptionInfo[];
extern const char kInvalidFileNode[];
extern const char kInvalidForm[];
extern const char kInvalidNote[];
extern const char kInvalidDeliveryNode[];
extern const char kInvalidEmailFilterNode[];
extern const char kInvalidRemoteFile[];

}  // namespace flagsdetail

class CElementFlags : public flagsdetail::CGroupFlags<1, 0x1000000, true, flagsdetail::kInvalidElement> {
public:
    using CGroupFlags::operator=;
};
class CMessageFlags : public flagsdetail::CGroupFlags<2, 0x2000000, false, flagsdetail::kInvalidMessage> {
public:
    using CGroupFlags::operator=;
};
class CEmailNodeFlags : public flagsdetail::CGroupFlags<3, 0x3000000, false, flagsdetail::kInvalidEmailNode> {
public:
    using CGroupFlags::operator=;
};
class CExternalDataFlags
    : public flagsdetail::CGroupFlags<4, 0x4000000, true, flagsdetail::kInvalidExternalData> {
public:
    using CGroupFlags::operator=;
};
class CCaptionInfoFlags
    : public flagsdetail::CGroupFlags<5, 0x5000000, false, flagsdetail::kInvalidCaptionInfo> {
public:
    using CGroupFlags::operator=;
};
class CFormFlags : public flagsdetail::CGroupFlags<7, 0x7000000, false, flagsdetail::kInvalidForm> {
public:
    using CGroupFlags::operator=;
};
class CNoteFlags : public flagsdetail::CGroupFlags<8, 0x8000000, false, flagsdetail::kInvalidNote> {
public:
    using CGroupFlags::operator=;
};
class CRemoteFileFlags : public flagsdetail::CGroupFlags<11, 0xB000000, false, flagsdetail::kInvalidRemoteFile> {
public:
    using CGroupFlags::operator=;
};

// The three word classes that report any change with a number of their own
// (27, 17 and 18) and no record, under the same owner and hold rules.
template <QBX_NOTIFICATION kNumber, unsigned kGroup, unsigned long kRequired, const char* kInvalidText>
class CNotifyingFlags : public flagsdetail::CGroupFlags<kGroup, kRequired, false, kInvalidText> {
public:
    using flagsdetail::CGroupFlags<kGroup, kRequired, false, kInvalidText>::operator=;
    void NotifyOwner(QBX_NOTIFICATION, QBXNtf*) override { CFlags::NotifyOwner(kNumber, nullptr); }
};

class CFileNodeFlags : public CNotifyingFlags<QN_FILE_FLAGS, 6, 0x6000000, flagsdetail::kInvalidFileNode> {
public:
    using CNotifyingFlags::operator=;
};
class CDeliveryNodeFlags
    : public CNotifyingFlags<QN_DELIVERY_FLAGS, 9, 0x9000000, flagsdetail::kInvalidDeliveryNode> {
public:
    using CNotifyingFlags::operator=;
};
class CEmailFilterNodeFlags
    : public CNotifyingFlags<QN_EMAIL_FILTER_FLAGS, 10, 0xA000000, flagsdetail::kInvalidEmailFilterNode> {
public:
    using CNotifyingFlags::operator=;
};
