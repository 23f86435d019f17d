// A document with one data file (a compound file on disk, bound to its
// data-file item and listed with the document's data files), an attachment
// folder of its own and a topic inside the file whose text holds the
// embedded objects. Main thread of the test only.
#pragma once

#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

class AttachmentTest : public ModelTest {
protected:
    AttachmentTest()
    {
        m_csRoot = MakeTempFolder("att");
        m_csFolder = m_csRoot + "/attachments";
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_csFolder);
        m_Doc.SetOptions(&m_Options);
        m_pFile = Add(m_Doc.GetRootElement(), NT_FILE, "file");
        m_pItem = Add(m_pFile, NT_TOPIC, "item");
        m_pSaveLoad = m_Doc.GetSaveLoadManager().CreateSaveLoad(static_cast<CFileNode*>(m_pFile));
        m_csDataFile = m_csRoot + "/data.qbx";
        CComPtr<IStorage> pStorage;
        std::u16string name = Utf8ToUtf16(m_csDataFile);
        EXPECT_EQ(StgCreateStorageEx(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                     STGFMT_DOCFILE, 0, nullptr, nullptr, IID_IStorage,
                                     reinterpret_cast<void**>(&pStorage)),
                  S_OK);
        m_pSaveLoad->SetStorage(pStorage);
    }
    ~AttachmentTest() override
    {
        m_pSaveLoad->SetStorage(nullptr);
        m_Doc.SetOptions(nullptr);
    }

    // Commits and lets go of the data file, so that outside readers see it.
    void CloseDataFile()
    {
        if (m_pSaveLoad->GetStorage())
            m_pSaveLoad->GetStorage()->Commit(0);
        m_pSaveLoad->SetStorage(nullptr);
    }
    std::string ItemFolder() const { return m_csFolder + "/" + m_pItem->GetID().GetIDString(); }

    CFakeOptions m_Options;
    std::string m_csRoot;
    std::string m_csFolder;
    std::string m_csDataFile;
    CElement* m_pFile = nullptr;
    CElement* m_pItem = nullptr;
    std::shared_ptr<CSaveLoad> m_pSaveLoad;
};

}  // namespace testsupport
