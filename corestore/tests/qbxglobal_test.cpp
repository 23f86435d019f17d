/*
 * Checks the global list that finds a live document by its identifier. Constructing a CQBX enters
 * it and destroying it takes it out, so a lookup gives the document or null.
 */
#include "corestore/document/QBX.h"
#include "corestore/document/QBXGlobal.h"

#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QBXGlobal, DocumentsAreFoundUnderTheirOwnIdentifier)
{
    auto first = std::make_unique<CQBX>();
    auto second = std::make_unique<CQBX>();
    EXPECT_FALSE(first->GetQBXID().IsNull());
    EXPECT_NE(first->GetQBXID(), second->GetQBXID());
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(first->GetQBXID()), first.get());
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(second->GetQBXID()), second.get());

    // Copied before the reset, because the document that holds the identifier is gone afterwards.
    GUID firstID = first->GetQBXID();
    first.reset();
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(firstID), nullptr);
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(second->GetQBXID()), second.get());
}

TEST(QBXGlobal, UnknownIdentifiersFindNothing)
{
    CQBX document;
    CQBXID other;
    other.Create();
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(other), nullptr);
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(GUID_NULL), nullptr);
}

TEST(QBXGlobal, RemovingTwiceAndNullDocumentsAreHarmless)
{
    CQBX document;
    // Removal takes out the list entry only. The document lives on with its identifier, which the
    // next lookup uses, and the second removal meets a document no longer listed.
    CQBXGlobal::RemoveQBX(&document);
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(document.GetQBXID()), nullptr);
    CQBXGlobal::RemoveQBX(&document);

    testsupport::CLogCapture log;
    CQBXGlobal::AddQBX(nullptr);
    EXPECT_TRUE(log.HasAssertion("pQBX"));

    // Entering again is allowed; the destructor then leaves the list.
    CQBXGlobal::AddQBX(&document);
    EXPECT_EQ(CQBXGlobal::GetQBXByGuid(document.GetQBXID()), &document);
}

}  // namespace
