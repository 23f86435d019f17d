// qbx show on a mail item, run as its own process over a data file written
// here: it prints the item's information, with the .eml source only while
// that file is there, then its date and its body.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Show(const std::string& path, const std::string& id)
{
    std::string output;
    const int rc = testsupport::RunProcess(
        {"/usr/bin/env", "TZ=UTC", "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QBX_PROGRAM, "show", path, id}, &output);
    EXPECT_EQ(rc, 0) << output;
    return output;
}

class QbxShowMail : public ::testing::Test {
protected:
    QbxShowMail() : m_Folder(testsupport::MakeTempFolder("showmail")), m_Path(m_Folder + "/mail.wd3")
    {
        testsupport::WriteFile(m_Folder + "/source.eml", "Subject: x\r\n\r\nbody\r\n");
        CDataFileDocument file(&m_Options);
        auto* pMail = static_cast<CEmailNode*>(file.GetDocument().CreateNode(NT_EMAIL, false));
        pMail->SetSubject("Gr\xC3\xBC\xC3\x9F" "e");
        pMail->SetFrom("\"Lee, Ann\" <ann@example.com>");
        pMail->SetTo("bob@example.com");
        pMail->SetHeaders("Received: from mx\r\nX-Spam: no");
        pMail->SetEMLFilePath(m_Folder + "/source.eml");
        pMail->GetData().SetTextData("Hello Ann,\r\nsee you.", false, true);
        pMail->SetTime(CTime(1298935800));   // 2011-02-28 23:30:00 UTC
        file.GetFileItem()->AddNode(pMail);
        m_ID = pMail->GetID().GetIDString();
        EXPECT_EQ(file.Create(m_Path), S_OK);
    }

    // The information the program gives for the item, read from the file
    // here, in the lines qbx prints.
    std::vector<std::string> Expected()
    {
        CDataFileDocument file(&m_Options);
        EXPECT_TRUE(file.Open(m_Path));
        CQBXID id;
        id.SetIDString(m_ID);
        auto* pMail = dynamic_cast<CEmailNode*>(file.Find(id));
        if (!pMail) {
            ADD_FAILURE() << "no e-mail " << m_ID;
            return {};
        }
        // First the caption its row shows: the subject, as it has no caption.
        std::vector<std::string> lines = {pMail->GetTextForDisplayCaption(false)};
        for (std::string& line : testsupport::SplitLines(pMail->GetItemInfo())) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        // Then its date, in UTC here, and its body after a blank line.
        lines.insert(lines.end(), {"Date: 2011-02-28 23:30:00 +0000", "", "Hello Ann,", "see you."});
        return lines;
    }

    testsupport::CFakeOptions m_Options;
    std::string m_Folder;
    std::string m_Path;
    std::string m_ID;
};

TEST_F(QbxShowMail, PrintsTheItemsInformationWithItsEmlSourceWhileTheFileIsThere)
{
    const std::vector<std::string> with = testsupport::SplitLines(Show(m_Path, m_ID));
    EXPECT_EQ(with, Expected());
    const std::string source = "eml source file:" + m_Folder + "/source.eml";
    EXPECT_EQ(std::count(with.begin(), with.end(), "Subject: Gr\xC3\xBC\xC3\x9F" "e"), 1);
    EXPECT_EQ(std::count(with.begin(), with.end(), "From: \"Lee, Ann\" <ann@example.com>"), 1);
    EXPECT_EQ(std::count(with.begin(), with.end(), source), 1);
    EXPECT_EQ(std::count(with.begin(), with.end(), "X-Spam: no"), 1);

    ASSERT_EQ(std::remove((m_Folder + "/source.eml").c_str()), 0);
    const std::vector<std::string> without = testsupport::SplitLines(Show(m_Path, m_ID));
    EXPECT_EQ(without, Expected());
    EXPECT_EQ(std::count(without.begin(), without.end(), source), 0);
    EXPECT_EQ(std::count(without.begin(), without.end(), "X-Spam: no"), 1);
}

}  // namespace
