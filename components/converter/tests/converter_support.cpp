/*
 * Supports the converter's tests from three sides: it makes old files and expected results with
 * outside tools, runs an import, and turns what came out into text that can be compared. A recipe
 * in JSON goes to the Python builder, which writes the old file; CImport loads that file into a
 * new document and saves it, and the tree functions give the result and the recipe as indented
 * lines. CRecordingOptions stands in for the options store and keeps what is set, in order. The
 * record helpers set the archive version in the shared converter parameters, so the last version
 * set stays in force. Failures of the outside tools are recorded as test failures without ending
 * the test.
 */
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/FileData.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace convtest {

// The shell replaces itself with the interpreter: "$0" is python3 and "$@" the builder's path and
// the arguments, quoted, so that blanks and non-ASCII text arrive unchanged. After a failed run
// the output is still returned, and the caller goes on with it.
std::string RunBuilder(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\"", "/usr/bin/python3", OLDQB_BUILDER};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    int code = testsupport::RunProcess(argv, &output);
    EXPECT_EQ(code, 0) << "builder failed: " << output;
    return output;
}

std::string WriteRecipeFile(const std::string& recipeJson)
{
    // Counts over all calls, so the file names differ even when a test writes several recipes.
    static int n = 0;
    std::string path = testsupport::MakeTempFolder("recipe") + "/recipe" + std::to_string(++n) + ".json";
    testsupport::WriteFile(path, recipeJson);
    return path;
}

void BuildOldFile(const std::string& recipeJson, const std::string& path)
{
    RunBuilder({"build", WriteRecipeFile(recipeJson), path});
}

std::string NestedTreeJson(int version)
{
    // Below 45 the tree is only a root without children; tests that run over several versions can
    // use the same call for all of them.
    if (version < 45)
        return R"({"caption": "Wurzel", "children": []})";
    return R"({"caption": "Wurzel", "children": [
        {"kind": "topic", "caption": "Gärten und Höfe", "children": [
            {"kind": "note", "caption": "Rosen", "text": "Prune in March\nand feed in May"},
            {"kind": "topic", "caption": "日本の庭", "children": [
                {"kind": "note", "caption": "Moos", "text": "ＭＯＳＳ ✓"}]}]},
        {"kind": "note", "caption": "Ünïcödé", "text": "single line"},
        {"kind": "topic", "caption": "Empty", "children": []}]})";
}

std::string TreeOfOldFile(const std::string& path, const std::string& password)
{
    std::vector<std::string> args = {"tree", path};
    // The password is left out when it is empty, so the builder sees a missing argument and not an
    // empty one.
    if (!password.empty())
        args.push_back(password);
    return RunBuilder(args);
}

// Gives the tree a recipe describes without writing an old file, as the expected side for a tree
// read from one. The builder is imported as a module for this, so its folder is passed along and
// put on Python's search path; the recipe needs a "root" entry.
std::string TreeOfRecipe(const std::string& recipeJson)
{
    std::string recipe = WriteRecipeFile(recipeJson);
    std::string script = "import json,sys;sys.path.insert(0,sys.argv[2]);import oldqb;"
                         "sys.stdout.write(oldqb.recipe_lines(json.load(open(sys.argv[1],encoding='utf-8'))['root']))";
    std::string folder = OLDQB_BUILDER;
    folder = folder.substr(0, folder.rfind('/'));
    std::string output;
    int code = testsupport::RunProcess({"/usr/bin/python3", "-c", script, recipe, folder}, &output);
    EXPECT_EQ(code, 0) << output;
    return output;
}

// Lets Python's own address parser split a header, as a measure for the program's parser. The file
// is written in binary and read with newline='', so folded lines keep their CR LF. The result has
// one "name|address" line for each address.
std::string GetAddresses(const std::string& header)
{
    const std::string folder = testsupport::MakeTempFolder("getaddresses");
    {
        std::ofstream out(folder + "/list.txt", std::ios::binary);
        out << header;
    }
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys, email.utils\n"
                                       "text = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                                       "for n, a in email.utils.getaddresses([text]):\n"
                                       "    print(n + '|' + a)\n",
                                       folder + "/list.txt"},
                                      &output),
              0);
    return output;
}

// The password travels as hex digits, so bytes that are not valid text survive the command line.
// The loop needs unsigned char: 0xE9 gives 'e' and '9', while a negative char would index in front
// of the table.
std::string BuilderKeys(const std::string& passwordBytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : passwordBytes) {
        hex.push_back(kHex[c >> 4]);
        hex.push_back(kHex[c & 15]);
    }
    std::string out = RunBuilder({"keys", hex});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// ---- CRecordingOptions ------------------------------------------------------------

void CRecordingOptions::Record(const char* group, const char* key, const char* type, std::string value)
{
    // Appends and does not replace, so that a test can see how often and in which order an option
    // was set, and not just its final value.
    m_Sets.push_back(Set{Key(group, key), type, std::move(value)});
}

// Searches from the back, so the latest set of a key wins. The result points into m_Sets and is
// null for a key never set; use it before the next Record, which adds to the same container.
const CRecordingOptions::Set* CRecordingOptions::Last(const std::string& key) const
{
    for (auto it = m_Sets.rbegin(); it != m_Sets.rend(); ++it) {
        if (it->key == key)
            return &*it;
    }
    return nullptr;
}

std::vector<CRecordingOptions::Set> CRecordingOptions::All(const std::string& key) const
{
    std::vector<Set> out;
    for (const Set& s : m_Sets) {
        if (s.key == key)
            out.push_back(s);
    }
    return out;
}

bool CRecordingOptions::GetFlag(const char* group, const char* key) const
{
    const Set* s = Last(Key(group, key));
    // Only the text is compared, not the recorded type: a number set to 1 counts as true as well,
    // and a key never set is false.
    return s && s->value == "1";
}

long CRecordingOptions::GetNumber(const char* group, const char* key) const
{
    const Set* s = Last(Key(group, key));
    // A key never set gives 0. The text is read as far as it is a whole number, so a double
    // recorded as "12.5" gives 12, and a text that does not start with a number throws.
    return s ? std::stol(s->value) : 0;
}

bool CRecordingOptions::GetText(const char* group, const char* key, std::string& out) const
{
    // Texts are answered from m_Texts, which is separate from the recorded sets: a value stored
    // with SetString is not given back here. For an unknown key, out keeps what it had.
    auto it = m_Texts.find(Key(group, key));
    if (it == m_Texts.end())
        return false;
    out = it->second;
    return true;
}

void CRecordingOptions::SetBool(const char* group, const char* key, bool value)
{
    Record(group, key, "bool", value ? "1" : "0");
}

void CRecordingOptions::SetInt(const char* group, const char* key, long value)
{
    Record(group, key, "int", std::to_string(value));
}

void CRecordingOptions::SetString(const char* group, const char* key, const std::string& value)
{
    Record(group, key, "string", value);
}

void CRecordingOptions::SetDouble(const char* group, const char* key, double value)
{
    char text[64];
    // %g keeps six significant digits, so 0.25 is recorded as "0.25" but 1234567 as "1.23457e+06";
    // expected values have to be written in that form.
    std::snprintf(text, sizeof text, "%g", value);
    Record(group, key, "double", text);
}

void CRecordingOptions::SetFont(const char* group, const char* key, const LOGFONTA& value)
{
    // Only the face and the height are kept, for example "Arial:-13"; a difference in weight or
    // italics does not show.
    Record(group, key, "font", std::string(value.lfFaceName) + ":" + std::to_string(value.lfHeight));
}

void CRecordingOptions::SetColor(const char* group, const char* key, COLORREF value)
{
    // The colour is recorded as a decimal number with red in the low byte: pure red is "255", pure
    // blue "16711680".
    Record(group, key, "color", std::to_string(value));
}

// ---- CImport -------------------------------------------------------------------------

CImport::CImport()
    : m_pFile(std::make_unique<CDataFileDocument>(&m_Options)), m_pConverter(std::make_unique<CLegacyImport>())
{
}

// The converter goes first, since it has worked on the document that belongs to the file. The file
// was made with a pointer to m_Options, so it in turn has to go before the members are destroyed.
CImport::~CImport()
{
    m_pConverter.reset();
    m_pFile.reset();
}

HRESULT CImport::Run(const std::string& oldPath, const std::string& newPath, const char* password)
{
    HRESULT hr = m_pFile->Create(newPath);
    EXPECT_EQ(hr, S_OK);
    // Load gets only the document and the password; the old file's path reaches it through the
    // file item and has to be set before.
    m_pFile->GetFileItem()->SetFilePathWD2(oldPath);
    hr = m_pConverter->Load(m_pFile->GetDocument(), password);
    // A failed import is not saved, and its code is returned for the test to judge. A failed save
    // is recorded as a test failure and does not change the returned code.
    if (SUCCEEDED(hr)) {
        EXPECT_EQ(m_pFile->Save(), S_OK);
    }
    return hr;
}

HRESULT CImport::RunRecipe(const std::string& recipeJson, const std::string& folder, const char* password)
{
    BuildOldFile(recipeJson, folder + "/old.wd2");
    return Run(folder + "/old.wd2", folder + "/new.wd3", password);
}

HRESULT CImport::WriteOld(const std::string& path)
{
    // Writes with a converter of its own, so nothing the loading converter remembers can help the
    // writing.
    CLegacyImport writer;
    return writer.SaveFile(*m_pFile->GetFileItem(), path, false);
}

std::string CImport::ErrorMessage() const
{
    std::string text;
    m_pConverter->GetErrorMessage(text);
    return text;
}

// The children are given as JSON objects separated by commas, or as an empty string for none:
// RootRecipe(84, "") gives {"version": 84, "root": {"caption": "R", "children": []}}.
std::string RootRecipe(int version, const std::string& children)
{
    return "{\"version\": " + std::to_string(version) + ", \"root\": {\"caption\": \"R\", \"children\": [" +
           children + "]}}";
}

std::string UnrtfText(const std::string& rtf, const std::string& folder)
{
    testsupport::WriteFile(folder + "/body.rtf", rtf);
    std::string out;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", "--text", folder + "/body.rtf"}, &out), 0) << out;
    // Its header ends with a line of dashes.
    std::string shown;
    bool header = true;
    for (const std::string& line : testsupport::SplitLines(out)) {
        // The line of dashes itself is dropped, and later ones belong to the text. Blank lines
        // directly after the header leave no trace, because no line break is added while shown is
        // still empty; without a line of dashes the result is empty.
        if (!header)
            shown += (shown.empty() ? "" : "\n") + line;
        else if (line.rfind("-----", 0) == 0)
            header = false;
    }
    return shown;
}

// Writes any record through the function given and returns its bytes. As the version goes into the
// shared parameters, a CLegacyImport has to exist by then; nested calls would overwrite each
// other's version.
std::string WriteRecord(const std::function<void(CArchive&)>& write, int version)
{
    old_qb::GetConverterParameters().WriteArchiveVersion = version;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return BytesOf(file);
}

// The bytes are a copy because CMemFile reads straight from the buffer, which has to stay in place
// while the archive uses it. What the function leaves unread is not reported.
void ReadRecord(const std::function<void(CArchive&)>& read, std::string bytes, int version)
{
    old_qb::GetConverterParameters().CurrentArchiveVersion = version;
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

std::string BytesOf(CMemFile& file)
{
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    // The file usually stands at its end after writing, so it is set back first; afterwards it
    // stands at the end again.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// Walks the tree depth first and indents two blanks for each level. A child that is no CElement is
// left out together with everything below it.
std::string TreeOfItem(const CElement& item, int depth)
{
    std::string out;
    for (int i = 0; i < item.GetChildrenCount(0); ++i) {
        const auto* child = dynamic_cast<const CElement*>(item.GetNode(i, 0));
        if (!child)
            continue;
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (const auto* note = dynamic_cast<const CNoteNode*>(child)) {
            out += indent + "note " + child->GetCaption() + "\n";
            // Line ends are made uniform first, so that CR LF in a note does not leave a CR in the
            // lines. The cast is needed because GetPlainText is not const.
            std::string text = CNoteNode::UniformLineEnds(const_cast<CNoteNode*>(note)->GetPlainText(), "\n");
            std::size_t start = 0;
            // Each line of the note becomes a "| " line. "a\nb" gives "| a" and "| b", "a\n" gives
            // "| a" and an empty "| ", and an empty note still gives one "| ", so a lost line end
            // shows in the comparison.
            for (;;) {
                std::size_t end = text.find('\n', start);
                out += indent + "| " + text.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                       "\n";
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        } else if (child->GetNodeType() == NT_DIVIDER) {
            out += indent + "divider " + child->GetCaption() + "\n";
        } else if (child->GetNodeType() == NT_ATTACHMENT) {
            out += indent + "attachment " + child->GetCaption() + "\n";
        } else {
            out += indent + "topic " + child->GetCaption() + "\n";
        }
        out += TreeOfItem(*child, depth + 1);
    }
    return out;
}

std::string CImport::Tree() const
{
    return TreeOfItem(*m_pFile->GetFileItem());
}

// Taken before an action and passed to LogSince after it. The log is flushed first, or entries
// from before would be counted as new; without a log file the size is 0.
std::uint64_t LogSize()
{
    old_qb::FlushConverterLog();
    struct stat st {};
    return ::stat(CLegacyImport::GetLogFileFullName().c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

LONG LoadOldFile(old_qb::CFileData& root, const std::string& path)
{
    // The parameters keep this pointer after the call, so the root has to outlive whatever still
    // reads them.
    old_qb::GetConverterParameters().OldRoot = &root;
    root.SetPath(path);
    const LONG code = root.LoadByKind(1);
    // The file is closed whatever the code says, so that a test can move, change or delete it
    // after a failed load as well.
    root.CloseFile();
    return code;
}

std::string LogSince(std::uint64_t offset)
{
    old_qb::FlushConverterLog();
    std::string path = CLegacyImport::GetLogFileFullName();
    if (!testsupport::FileExists(path))
        return {};
    std::string text = testsupport::ReadFile(path);
    // Rolled over since: the rest of the old file, then the new one.
    if (offset > text.size() && testsupport::FileExists(path + ".old")) {
        std::string old = testsupport::ReadFile(path + ".old");
        // If the offset was 900 and the old file ended at 1000 bytes, its last 100 come first and
        // then the whole new log. An offset at or beyond the old file's end adds nothing from it.
        return (offset < old.size() ? old.substr(offset) : std::string()) + text;
    }
    return offset < text.size() ? text.substr(offset) : std::string();
}

}  // namespace convtest
