/*
 * Reads and writes three small records and converts the little that has a place in the current
 * model. A shortcut is read in full to keep the archive in step, yet ConvertOut passes on only the
 * base item's part and a fixed caption. The sorting bin adds nothing to the collection's record,
 * and the sound file's path moves to and from an e-mail container.
 */
#include "components/converter/elements/ShortcutData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CShortcutData, CElementData, 0)
QBX_IMPLEMENT_SERIAL(CSortingBin, CCollectionData, 0)

void CShortcut::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CShortcut::Serialize");
    // Both directions test the same version, so the 8 bytes before the path are written just where
    // the reader expects them. Below 75 m_dwValue keeps its value, 0 in a new object.
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        QBX_ASSERT(!m_Path.empty());
        if (v >= 75)
            ar << static_cast<DWORD>(0) << m_dwValue;
        ar << m_Path;
    } else {
        if (v >= 75) {
            DWORD unused = 0;
            ar >> unused >> m_dwValue;
        }
        ar >> m_Path;
        QBX_ASSERT(!m_Path.empty());
    }
    QBX_CONVLOG("Finished CShortcut::Serialize");
}

CShortcutData::CShortcutData()
{
    m_wFlagsA &= static_cast<WORD>(~FA_MAXIMIZED);
    m_dwFlagsB &= ~FB_LABEL_POSITION;
}

void CShortcutData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CShortcutData::Serialize");
    m_Shortcut.Serialize(ar);
    if (ar.IsStoring())
        ar << m_dwWord << m_byFlags;
    else
        ar >> m_dwWord >> m_byFlags;
    QBX_CONVLOG("Finished CShortcutData::Serialize");
}

HRESULT CShortcutData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_TOPIC, pNode);
}

HRESULT CShortcutData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CShortcutData::ConvertOut");
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    // Set after the base's conversion so that it replaces a caption given there; it is set even
    // when that conversion failed.
    if (pNode)
        pNode->SetCaption(kCaption);
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CShortcutData::ConvertOut" : "Failed CShortcutData::ConvertOut"));
    return hr;
}

HRESULT CShortcutData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CShortcutData::ConvertIn");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    QBX_CONVLOG("CShortcutData::ConvertIn End");
    return hr;
}

void CSortingBin::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CSortingBin::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CSortingBin::Serialize");
    QBX_CONVLOG("Finished CSortingBin::Serialize");
}

void CSoundConfirmation::Serialize(CArchive& ar)
{
    // Reading an older record does not clear the path: ConvertOut then hands over what the member
    // held, an empty path in a new object.
    if (CElementData::GetVersion(ar) < 88)
        return;
    if (ar.IsStoring())
        ar << m_strSoundFile;
    else
        ar >> m_strSoundFile;
}

HRESULT CSoundConfirmation::ConvertOut(CQBX&, CEmailContainer& container)
{
    container.SetSoundFile(m_strSoundFile);
    return S_OK;
}

HRESULT CSoundConfirmation::ConvertIn(CQBX&, const CEmailContainer& container)
{
    m_strSoundFile = container.GetSoundFile();
    return S_OK;
}

}  // namespace old_qb
