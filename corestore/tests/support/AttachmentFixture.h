// A document with one data file (the front door's, bound to a bare
// compound file on disk), an attachment folder of its own and a topic
// inside the file whose text holds the embedded objects; the event-contract
// checker watches the document. Main thread of the test only.
#pragma once

#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"

#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class AttachmentTest : public ::testing::Test {
protected:
    AttachmentTest() : m_File(&m_Options), m_Doc(m_File.GetDocument()), m_Checker(m_Doc)
    {
        m_csRoot = MakeTempFolder("att");
        m_csFolder = m_csRoot + "/attachments";
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_csFolder);
        m_pFile = m_File.GetFileItem();
        m_pItem = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, false));
        m_pItem->SetCaption("item");
        m_pFile->AddNode(m_pItem);
        m_pSaveLoad = &m_File.GetSaveLoad();
        // A bare compound file, so that what the attachment code writes is
        // all the file holds.
        m_csDataFile = m_csRoot + "/data.qbx";
        CComPtr<IStorage> pStorage;
        std::u16string name = Utf8ToUtf16(m_csDataFile);
        EXPECT_EQ(StgCreateStorageEx(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                     STGFMT_DOCFILE, 0, nullptr, nullptr, IID_IStorage,
                                     reinterpret_cast<void**>(&pStorage)),
                  S_OK);
        m_pSaveLoad->SetStorage(pStorage);
    }
    ~AttachmentTest() override { m_pSaveLoad->SetStorage(nullptr); }

    // Commits and lets go of the data file, so that outside readers see it.
    void CloseDataFile()
    {
        if (m_pSaveLoad->GetStorage())
            m_pSaveLoad->GetStorage()->Commit(0);
        m_pSaveLoad->SetStorage(nullptr);
    }
    std::string ItemFolder() const { return m_csFolder + "/" + m_pItem->GetID().GetIDString(); }

    CFakeOptions m_Options;
    CDataFileDocument m_File;
    CQBX& m_Doc;
    CEventContractChecker m_Checker;
    std::string m_csRoot;
    std::string m_csFolder;
    std::string m_csDataFile;
    CElement* m_pFile = nullptr;
    CElement* m_pItem = nullptr;
    CSaveLoad* m_pSaveLoad = nullptr;
};

}  // namespace testsupport
