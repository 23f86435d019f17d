/*
 * Checks, converts and applies flag constants for the 32-bit flag words. The test and the setters
 * share one path: the virtual VerifyFlag accepts or refuses the constant, the virtual ConvertFlag
 * strips its group bits, and the setters pass the resulting word to Change, which stores it and
 * notifies the owner. The template's check is defined here and not in the header, so each group a
 * word class derives from must be instantiated here too.
 */
#include "corestore/tree/Flags.h"

#include "platform/logbook/logbook.h"

namespace {
constexpr char kSource[] = "Flags";
}  // namespace

namespace flagsdetail {

const char kInvalidElement[] = "!\"Invalid Element flag\"";
const char kInvalidMessage[] = "!\"Invalid Message flag\"";
const char kInvalidEmailNode[] = "!\"Invalid EmailNode flag\"";
const char kInvalidExternalData[] = "!\"Invalid ExternalData flag\"";
const char kInvalidCaptionInfo[] = "!\"Invalid CaptionInfo flag\"";
const char kInvalidFileNode[] = "!\"Invalid FileNode flag\"";
const char kInvalidForm[] = "!\"Invalid Form flag\"";
const char kInvalidNote[] = "!\"Invalid Note flag\"";
const char kInvalidDeliveryNode[] = "!\"Invalid DeliveryNode flag\"";
const char kInvalidEmailFilterNode[] = "!\"Invalid EmailFilterNode flag\"";
const char kInvalidRemoteFile[] = "!\"Invalid RemoteFile flag\"";

template <unsigned kGroup, unsigned long kRequired, bool kZeroOk, const char* kInvalidText>
bool CGroupFlags<kGroup, kRequired, kZeroOk, kInvalidText>::VerifyFlag(unsigned long flag) const
{
    if ((flag & kRequired) == kRequired || (kZeroOk && flag == 0))
        return true;
    _brassert_(kInvalidText, kSource, __LINE__);
    return false;
}

// Groups 1 and 4 alone accept zero, so SetFlags(0) clears their words; the other nine groups
// refuse it with an assertion.
template class CGroupFlags<1, 0x1000000, true, kInvalidElement>;
template class CGroupFlags<2, 0x2000000, false, kInvalidMessage>;
template class CGroupFlags<3, 0x3000000, false, kInvalidEmailNode>;
template class CGroupFlags<4, 0x4000000, true, kInvalidExternalData>;
template class CGroupFlags<5, 0x5000000, false, kInvalidCaptionInfo>;
template class CGroupFlags<6, 0x6000000, false, kInvalidFileNode>;
template class CGroupFlags<7, 0x7000000, false, kInvalidForm>;
template class CGroupFlags<8, 0x8000000, false, kInvalidNote>;
template class CGroupFlags<9, 0x9000000, false, kInvalidDeliveryNode>;
template class CGroupFlags<10, 0xA000000, false, kInvalidEmailFilterNode>;
template class CGroupFlags<11, 0xB000000, false, kInvalidRemoteFile>;

}  // namespace flagsdetail

bool CFlags::VerifyFlag(unsigned long) const
{
    _brassert_("!\"CFlags::VerifyFlag\"", kSource, __LINE__);
    return true;
}

// With 0 as the mask, IsFlagOn is false on a plain word, SetFlagOn and SetFlagOff keep the word,
// and SetFlags clears it.
unsigned long CFlags::ConvertFlag(unsigned long) const
{
    _brassert_("!\"CFlags::ConvertFlag\"", kSource, __LINE__);
    return 0;
}

bool CFlags::IsFlagOn(unsigned long flag) const
{
    if (!VerifyFlag(flag))
        return false;
    return (m_dwFlags & ConvertFlag(flag)) != 0;
}

void CFlags::Change(std::uint32_t word)
{
    if (word == m_dwFlags)
        return;
    // Stored before the notification, so that an owner reading the word while it handles the
    // report sees the new value.
    m_dwFlags = word;
    NotifyOwner(QN_CHANGED, nullptr);
}

void CFlags::SetFlagOn(unsigned long flag)
{
    if (VerifyFlag(flag))
        Change(m_dwFlags | static_cast<std::uint32_t>(ConvertFlag(flag)));
}

void CFlags::SetFlagOff(unsigned long flag)
{
    // A CMessageFlags word of 0x5 given 0x2000004 becomes 0x5 & ~0x4 = 0x1.
    if (VerifyFlag(flag))
        Change(m_dwFlags & ~static_cast<std::uint32_t>(ConvertFlag(flag)));
}

void CFlags::SetFlags(unsigned long value)
{
    if (VerifyFlag(value))
        Change(static_cast<std::uint32_t>(ConvertFlag(value)));
}
