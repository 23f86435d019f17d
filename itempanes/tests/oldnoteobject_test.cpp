// An older note's embedded OLE object, imported by the converter of older
// files, opens from the note window: a packaged file as a private copy
// handed to the opener, an object of another program's class with the
// message that nothing here opens it, a damaged one with a clear error; the
// note's text stays as it was.
#include "components/converter/tests/converter_support.h"
#include "itempanes/tests/note_fixture.h"

#include "corestore/datafile/RowBytes.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/ui/opener.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "tests/support/gsfobject.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using namespace itempanes_test;
using convtest::CImport;

const std::string kPackaged = std::string("%PDF-1.4 the minutes\0\xff of the day\n", 35);

// A package's compound file as the published layout has it, coded in
// Python and packed by libgsf: "\1CompObj" naming the class Package,
// "\1Ole10Native" (its size, then 16-bit 2, label, source path, 16-bit 0,
// 16-bit 3, the temporary path with its length, the file's size and bytes)
// and a 2 x 2 bitmap as its picture. "damaged" cuts the native data inside
// the label.
std::string PackageStorage(const std::string& folder, bool damaged)
{
    testsupport::WriteFile(folder + "/payload.bin", kPackaged);
    const std::string script = R"PY(
import os, struct, sys
folder, damaged = sys.argv[1], sys.argv[2] == '1'
def prefixed(text):
    return struct.pack('<I', len(text) + 1) + text + b'\0'
compobj = struct.pack('<II', 0xFFFE0001, 0xA03) + struct.pack('<I', 0xFFFFFFFF) + bytes(16)
compobj += prefixed(b'Package') + struct.pack('<I', 0) + prefixed(b'Package')
data = open(os.path.join(folder, 'payload.bin'), 'rb').read()
source = b'C:\\notes\\minutes.pdf'
native = struct.pack('<H', 2) + b'minutes.pdf\0' + source + b'\0' + struct.pack('<HH', 0, 3)
native += prefixed(source) + struct.pack('<I', len(data)) + data
if damaged:
    native = native[:6]
names = [os.path.join(folder, '\x01CompObj'), os.path.join(folder, '\x01Ole10Native'),
         os.path.join(folder, '\x02OlePres000')]
open(names[0], 'wb').write(compobj)
open(names[1], 'wb').write(struct.pack('<I', len(native)) + native)
rows = bytes([255, 0, 0, 255, 255, 255, 0, 0]) + bytes([0, 0, 255, 0, 255, 0, 0, 0])
dib = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, len(rows), 2835, 2835, 0, 0) + rows
pres = struct.pack('<III', 0xFFFFFFFF, 8, 4) + struct.pack('<IiIIIII', 1, -1, 2, 0, 53, 53, len(dib)) + dib
open(names[2], 'wb').write(pres)
os.execvp('gsf', ['gsf', 'createole', os.path.join(folder, 'object.ole')] + names)
)PY";
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c", script, folder, damaged ? "1" : "0"}, &output), 0)
        << output;
    return folder + "/object.ole";
}

// The RTF the converter made of an old note holding the object.
std::string ImportedNoteText(const std::string& folder, const std::string& storage)
{
    const std::string note = R"({"kind": "note", "caption": "n", "text": "see \u0001A01\u0002 end",
        "attachments": [{"kind": "ole", "id": 1, "storage": ")" + storage + R"(", "view": [3, 2]}]})";
    convtest::BuildOldFile(convtest::RootRecipe(93, note), folder + "/old.wd2");
    CImport import;
    import.Options().PutText("SavingGroup", "SavingTempAttachmentsLocation", folder + "/att");
    EXPECT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pNote = dynamic_cast<CNoteNode*>(import.File().GetFileItem()->GetNode(0, 0));
    if (!pNote)
        return {};
    pNote->MakeSureLoaded();
    return StoredText(pNote);
}

// The object data cut short inside the hex digits of "\objdata".
std::string CutObjectData(const std::string& rtf)
{
    const std::size_t data = rtf.find("\\objdata ");
    const std::size_t end = data == std::string::npos ? data : rtf.find('}', data);
    if (end == std::string::npos || end - data < 200)
        return {};
    return rtf.substr(0, data + 200) + rtf.substr(end);
}

struct Row {
    const char* name;
    // "package", "foreign", "damaged" (its storage), "cut" (the text's data).
    std::string kind;
    // The one message, its beginning; "" when the file opens.
    std::string message;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class OldNoteObject : public NoteFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(OldNoteObject, OpensFromTheNoteWindow)
{
    const Row& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldnoteobject");
    const std::string storage = row.kind == "foreign" ? (testsupport::GsfObject("dib", folder), folder + "/object.ole")
                                                      : PackageStorage(folder, row.kind == "damaged");
    std::string rtf = ImportedNoteText(folder, storage);
    ASSERT_NE(rtf.find("\\objdata"), std::string::npos) << rtf;
    if (row.kind == "cut") {
        rtf = CutObjectData(rtf);
        ASSERT_FALSE(rtf.empty());
    }
    m_pFirst->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                   true, true);
    ASSERT_TRUE(Make(m_Wnd, m_pFirst));
    m_hTer = m_Wnd.GetEditorWnd()->GetTerWindow();
    CTerFontItr objects(m_hTer, 0x80);
    objects.First();
    ASSERT_TRUE(objects.IsValid());
    TerSetCaretPos(m_hTer, objects.GetCurrentTextPos());
    m_Wnd.SaveContent();
    const std::string before = StoredText(m_pFirst);

    ui::CScopedRecordingOpener opener;
    m_Wnd.SendMessage(WM_COMMAND, CNoteTxWnd::ID_OPEN_ATTACHMENT, 0);

    const std::vector<std::string> targets = opener.GetTargets();
    const std::vector<std::string> prompts = Prompts();
    if (row.message.empty()) {
        EXPECT_TRUE(prompts.empty()) << prompts[0];
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].substr(targets[0].rfind('/') + 1), "minutes.pdf");
        EXPECT_EQ(testsupport::ReadFile(targets[0]), kPackaged);
        struct stat status {};
        ASSERT_EQ(::stat(targets[0].c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    } else {
        EXPECT_TRUE(targets.empty());
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].rfind(row.message, 0), 0u) << prompts[0];
    }
    m_Wnd.SaveContent();
    EXPECT_EQ(StoredText(m_pFirst), before);
    EXPECT_NE(m_pFirst->GetPlainText().find("see"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, OldNoteObject,
    ::testing::Values(Row {"package", "package", ""},
                      Row {"foreign", "foreign",
                           "\"Paint Picture\" cannot be opened: no program here opens objects of its kind; only "
                           "embedded files and linked files open."},
                      Row {"damaged", "damaged", "\"Package\" cannot be opened: the packaged file is damaged."},
                      Row {"cut", "cut", "The embedded object cannot be opened: its data are damaged."}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
