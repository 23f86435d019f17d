// The old archive over bytes the builder wrote: every tag form, strings at
// each length boundary, a log line for each object made by its class tag,
// schemas, and an archive closed early that leaves the file after its last
// byte.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/DocData.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The offsets the builder printed, as (piece, end offset).
std::vector<std::pair<std::string, std::uint64_t>> Offsets(const std::string& json)
{
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (std::size_t at = json.find("[\""); at != std::string::npos; at = json.find("[\"", at + 1)) {
        std::size_t nameEnd = json.find('"', at + 2);
        std::size_t number = json.find_first_of("0123456789", nameEnd);
        out.emplace_back(json.substr(at + 2, nameEnd - at - 2), std::stoull(json.substr(number)));
    }
    return out;
}

class ArchiveBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Path = testsupport::MakeTempFolder("tags") + "/tags.bin";
        m_Offsets = Offsets(convtest::RunBuilder({"tags", m_Path}));
        ASSERT_EQ(m_Offsets.size(), 11u);
        ASSERT_TRUE(m_File.Open(m_Path.c_str(), CFile::modeRead | CFile::shareDenyNone));
        old_qb::GetConverterParameters().CurrentArchiveVersion = 85;
    }

    CLegacyImport m_Converter;   // publishes the parameters
    std::string m_Path;
    std::vector<std::pair<std::string, std::uint64_t>> m_Offsets;
    CFile m_File;
};

TEST_F(ArchiveBytes, EveryTagFormAndEveryStringFormReads)
{
    const std::uint64_t before = convtest::LogSize();
    old_qb::CQuillboxArchive ar(&m_File, CArchive::load);
    std::unique_ptr<CObject> first(ar.ReadObject());
    std::unique_ptr<CObject> second(ar.ReadObject());
    EXPECT_EQ(ar.ReadObject(), nullptr);
    EXPECT_EQ(ar.ReadObject(), first.get());
    std::unique_ptr<CObject> third(ar.ReadObject());
    EXPECT_EQ(ar.ReadObject(), first.get());
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(static_cast<old_qb::CDocData*>(first.get())->GetCaption(), "first");
    EXPECT_EQ(static_cast<old_qb::CDocData*>(second.get())->GetCaption(), "second");
    EXPECT_EQ(static_cast<old_qb::CDocData*>(third.get())->GetPlainText(), "one");
    for (std::size_t n : {0u, 254u, 255u, 65533u, 65534u}) {
        std::string text;
        ar >> text;
        EXPECT_EQ(text, std::string(n, 's'));
    }
    // One line for each object made by its class tag, the tag widened: the
    // new class 0xFFFF, the class reference 0x8001, the 32-bit one.
    const std::string log = convtest::LogSince(before);
    EXPECT_NE(log.find("Element type: CDocData Schema: 0 Tag: 2147516415\n"), std::string::npos) << log;
    std::size_t classRefs = 0;
    for (std::size_t at = log.find("Element type: CDocData Schema: 0 Tag: 2147483649\n"); at != std::string::npos;
         at = log.find("Element type: CDocData Schema: 0 Tag: 2147483649\n", at + 1))
        ++classRefs;
    EXPECT_EQ(classRefs, 2u);
}

TEST_F(ArchiveBytes, AnArchiveClosedEarlyLeavesTheFileAfterItsLastByte)
{
    {
        old_qb::CQuillboxArchive ar(&m_File, CArchive::load);
        std::unique_ptr<CObject> first(ar.ReadObject());
        ar.Close();
    }
    EXPECT_EQ(m_File.GetPosition(), m_Offsets[0].second);
    // A second archive goes on where the first stopped.
    old_qb::CQuillboxArchive again(&m_File, CArchive::load);
    std::unique_ptr<CObject> second;
    // The class it refers to was read by the first archive: a new archive
    // knows no classes yet.
    EXPECT_THROW(second.reset(again.ReadObject()), CArchiveException);
}

TEST_F(ArchiveBytes, AClassOfAnotherSchemaIsRefused)
{
    std::string bytes = testsupport::ReadFile(m_Path);
    bytes[2] = 1;   // the new class's schema
    testsupport::WriteFile(m_Path + ".schema", bytes);
    CFile file;
    ASSERT_TRUE(file.Open((m_Path + ".schema").c_str(), CFile::modeRead | CFile::shareDenyNone));
    old_qb::CQuillboxArchive ar(&file, CArchive::load);
    try {
        ar.ReadObject();
        FAIL() << "a plain class took another schema";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
}

}  // namespace
