// The desktop program's settings written back: a choice made in a dialog is
// read back at once and, written when the loop runs again, by a fresh read
// of the settings file and after a restart; the search folders of the open
// file go to the settings at quit and before another file opens; what
// another writer put into the file meanwhile stays.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "itempanes/FormatDialogs.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/Ter.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "plaintools/ProgramFolders.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kItalicBox = 11006, kPointSizeBox = 11000;
constexpr long kItalicAndPointSize = 0x44;

// What a fresh reader of the settings file finds.
long StoredNumber(const char* group, const char* key)
{
    qbxhost::CHostOptions fresh;
    return fresh.GetNumber(group, key);
}

std::vector<std::string> StoredFolderNames()
{
    qbxhost::CHostOptions fresh;
    CFolderMgr folders;
    fresh.ReadFolders(folders);
    std::vector<std::string> names;
    for (int i = 0; i < folders.GetVisibleFolderCount(); ++i)
        names.push_back(folders.GetVisibleFolder(i)->GetName());
    return names;
}

class QuillboxSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        std::filesystem::remove(GetAssertFileDirectory() + GetIniFileName());
        Start();
    }
    void TearDown() override { Stop(); }
    void Start()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
    }
    // The end as at quit; the quit message it posts is taken away.
    void Stop()
    {
        if (!m_pApp)
            return;
        m_pApp->ExitInstance();
        m_pApp.reset();
        for (MSG quit; PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);) {
        }
    }
    quillbox::CMainFrame* Frame() const { return m_pApp->GetMainFrame(); }
    CFolderMgr& Folders() const { return m_pApp->GetDataFile()->GetDocument().GetFolderMgr(); }
    void AddFolder(const std::string& name) const
    {
        auto* folder = new CFolder();
        folder->SetName(name);
        Folders().AddVisibleFolder(folder);
    }
    // A note shown in its window with words selected, as the Remove
    // Formatting command wants.
    CNoteTxWnd* ShowNoteWithSelection()
    {
        CQBX& document = m_pApp->GetDataFile()->GetDocument();
        auto* note = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, true));
        note->SetCaption("Styled");
        m_pApp->GetDataFile()->GetFileItem()->AddNode(note);
        Frame()->ShowDataFile();
        EXPECT_TRUE(Frame()->SelectNode(note->GetID()));
        QCoreApplication::processEvents();
        auto* wnd = dynamic_cast<CNoteTxWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*note));
        if (!wnd || !wnd->EnterEditMode(0) || !wnd->GetEditorWnd())
            return nullptr;
        const HWND ter = wnd->GetEditorWnd()->GetTerWindow();
        TerGetEditor(ter)->SetDocument([] {
            ter::CDocument doc;
            ter::ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\i styled words}", doc);
            return doc;
        }());
        TerSelectBlock(ter, 0, 0, 0, 6, FALSE);
        return wnd;
    }
    // Runs Remove Formatting from the Edit menu; the boxes ticked when the
    // dialog showed, after ticking those given (none: Cancel).
    std::vector<UINT> RemoveFormatting(const std::vector<UINT>& tick)
    {
        std::vector<UINT> shown;
        bool ran = false;
        m_prompt.QueueDialogScript([&](CDialog& dialog) {
            ran = dynamic_cast<CDefaultAttributesDlg*>(&dialog) != nullptr;
            for (UINT id : CDefaultAttributesDlg::kBoxIds)
                if (auto* box = dynamic_cast<CButton*>(dialog.GetDlgItem(id)); box && box->GetCheck() == 1)
                    shown.push_back(id);
            for (UINT id : tick)
                dynamic_cast<CButton*>(dialog.GetDlgItem(id))->SetCheck(1);
            return tick.empty() ? IDCANCEL : IDOK;
        });
        Frame()->SendMessage(WM_COMMAND, CNoteTxWnd::ID_REMOVE_FORMAT);
        EXPECT_TRUE(ran) << "the dialog showed";
        return shown;
    }

    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
};

TEST_F(QuillboxSettings, ADialogsChoiceIsReadBackAtOnceWrittenByTheLoopAndKeptAfterARestart)
{
    ASSERT_NE(ShowNoteWithSelection(), nullptr);
    EXPECT_TRUE(RemoveFormatting({kItalicBox, kPointSizeBox}).empty()) << "nothing chosen before";
    EXPECT_EQ(StoredNumber("EditorGroup", "RemoveFormatting"), 0) << "not written while the command runs";
    const std::vector<UINT> chosen = {kItalicBox, kPointSizeBox};
    EXPECT_EQ(RemoveFormatting({}), chosen) << "the same run reads the choice back";
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredNumber("EditorGroup", "RemoveFormatting"), kItalicAndPointSize);
    Stop();
    Start();
    ASSERT_NE(ShowNoteWithSelection(), nullptr);
    EXPECT_EQ(RemoveFormatting({}), chosen);
}

TEST_F(QuillboxSettings, TheOpenFilesFoldersGoToTheSettingsAtQuitAndBeforeAnotherFileOpens)
{
    AddFolder("Garden");
    EXPECT_TRUE(StoredFolderNames().empty());
    const std::string other = testsupport::MakeTempFolder("settingsfolders") + "/other.wd3";
    std::string error;
    ASSERT_TRUE(m_pApp->NewDataFile(other, error)) << error;
    EXPECT_EQ(StoredFolderNames(), std::vector<std::string>{"Garden"});
    ASSERT_EQ(Folders().GetVisibleFolderCount(), 1) << "the new file's document has it";
    EXPECT_EQ(Folders().GetVisibleFolder(0)->GetName(), "Garden");
    AddFolder("Kitchen");
    Stop();
    EXPECT_EQ(StoredFolderNames(), (std::vector<std::string>{"Garden", "Kitchen"}));
    Start();
    ASSERT_EQ(Folders().GetVisibleFolderCount(), 2);
}

// The backup counts its rotation in the settings through an options object
// of its own; the program's later writes keep that count.
TEST_F(QuillboxSettings, WhatAnotherWriterPutIntoTheFileMeanwhileStays)
{
    {
        qbxhost::CHostOptions backup;
        backup.SetInt("SavingGroup", "HanoiBackupIteration", 7);
        ASSERT_TRUE(backup.Save());
    }
    ASSERT_NE(ShowNoteWithSelection(), nullptr);
    RemoveFormatting({kItalicBox});
    QCoreApplication::processEvents();
    AddFolder("Garden");
    Stop();
    EXPECT_EQ(StoredNumber("SavingGroup", "HanoiBackupIteration"), 7);
    EXPECT_EQ(StoredNumber("EditorGroup", "RemoveFormatting"), 0x4);
    EXPECT_EQ(StoredFolderNames(), std::vector<std::string>{"Garden"});
}

}  // namespace
