// The records around remote files: a collision on a shared file (its stream
// layout, field by field, and its time text) and the document's forwarding
// of a remote file's request for credentials to the host's client.
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/managers/UserRequestMgr.h"
#include "corestore/remote/NetCollisionInfo.h"
#include "foundation/QBXException.h"
#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A null handle makes the system allocate the memory itself, and TRUE ties that memory to the
// stream's last release, so a test has nothing to free.
CComPtr<IStream> NewStream()
{
    CComPtr<IStream> pStream;
    CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    return pStream;
}

TEST(NetCollision, StoresTheComputerAsTextAndThenTheTimeAsAnOleDate)
{
    const CNetCollisionInfo info("desk-2", COleDateTime(2026, 12, 28, 9, 5, 30));
    CQBXStreamHelper sh(nullptr, NewStream());
    info.Save(sh);
    // int32 count, six UTF-16 units and a NUL unit, then 8 + 4 bytes.
    EXPECT_EQ(sh.GetSize(), 4u + 2u * 7u + 12u);
    sh.Seek(0);
    std::int32_t nUnits = 0;
    sh.Read(nUnits);
    EXPECT_EQ(nUnits, 6);
    // Offset 18 skips the 4-byte count and seven UTF-16 units. The stored count of 6 leaves out
    // the NUL unit, so a reader that skipped only six units would start the double two bytes
    // early.
    sh.Seek(4 + 2 * 7);
    double value = 0;
    // Starts at a value other than the expected 0, so the check passes only if Read really stored
    // something.
    std::int32_t status = -7;
    sh.Read(value);
    sh.Read(status);
    EXPECT_EQ(value, COleDateTime(2026, 12, 28, 9, 5, 30).m_dt);
    EXPECT_EQ(status, 0);
    sh.Seek(0);
    CNetCollisionInfo back;
    back.Load(sh);
    EXPECT_EQ(back.GetComputerName(), "desk-2");
    EXPECT_EQ(back.GetTime().m_dt, info.GetTime().m_dt);
    // The text stops at minutes: 9:05:30 gives "09:05", with the hour padded to two digits.
    EXPECT_EQ(back.GetTimeAsStr(), "12/28/2026 09:05");
}

TEST(NetCollision, AnEmptyRecordKeepsItsInvalidTimeThroughTheStream)
{
    const CNetCollisionInfo empty;
    EXPECT_EQ(empty.GetComputerName(), "");
    EXPECT_EQ(empty.GetTime().GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(empty.GetTimeAsStr(), "");
    CQBXStreamHelper sh(nullptr, NewStream());
    empty.Save(sh);
    // An empty name writes just its zero count, with no NUL unit behind it: 16 bytes, not 18.
    EXPECT_EQ(sh.GetSize(), 4u + 12u);
    sh.Seek(0);
    // The target starts with a name and a valid time, which shows that Load replaces both even
    // when the stream holds nothing useful.
    CNetCollisionInfo back("someone", COleDateTime(2020, 1, 1, 0, 0, 0));
    back.Load(sh);
    EXPECT_EQ(back.GetComputerName(), "");
    EXPECT_EQ(back.GetTime().GetStatus(), COleDateTime::invalid);
}

TEST(NetCollision, ANamedRecordTakesTheTimeItWasMadeAndACutStreamRaises)
{
    const COleDateTime before = COleDateTime::GetCurrentTime();
    const CNetCollisionInfo now(CNetCollisionInfo::GetLocalComputerName());
    EXPECT_FALSE(now.GetComputerName().empty());
    // COleDateTime counts in days, so 1.0 / 86400 is one second, slack for rounding of the clock
    // readings.
    EXPECT_GE(now.GetTime().m_dt, before.m_dt - 1.0 / 86400);
    EXPECT_LE(now.GetTime().m_dt, COleDateTime::GetCurrentTime().m_dt + 1.0 / 86400);
    CComPtr<IStream> pStream = NewStream();
    CQBXStreamHelper sh(nullptr, pStream);
    now.Save(sh);
    ULARGE_INTEGER cut {};
    // One byte less leaves three of the status's four bytes. The name and the double are still
    // complete, so the exception has to come from the last read.
    cut.QuadPart = sh.GetSize() - 1;
    ASSERT_EQ(pStream->SetSize(cut), S_OK);
    sh.Seek(0);
    CNetCollisionInfo back;
    EXPECT_THROW(back.Load(sh), CQBXException);
}

class CRecordingClient : public CRemoteFileUserRequestClient {
public:
    bool ConfirmAuthentication(std::string& user, bool& bFlag, std::string& password) override
    {
        ++m_nCalls;
        // Joined before the arguments are overwritten, so the test can tell what went in from what
        // came back: "guest", an empty password and false give "guest//0".
        m_Seen = user + "/" + password + "/" + (bFlag ? "1" : "0");
        user = "anna";
        password = "typed";
        bFlag = true;
        return m_bAnswer;
    }

    int m_nCalls = 0;
    std::string m_Seen;
    bool m_bAnswer = true;
};

TEST(UserRequests, AnAuthenticationRequestReachesTheHostsClientAndComesBackAsItAnswered)
{
    CUserRequestMgr manager;
    std::string user = "guest";
    std::string password;
    bool bFlag = false;
    // Without a client nobody can answer: raised, not taken as a yes.
    EXPECT_THROW(manager.FireConfirmAuthentication(user, bFlag, password), CQBXException);
    CRecordingClient client;
    manager.SetRemoteFileUserRequestClient(&client);
    EXPECT_TRUE(manager.FireConfirmAuthentication(user, bFlag, password));
    EXPECT_EQ(client.m_Seen, "guest//0");
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(password, "typed");
    EXPECT_TRUE(bFlag);
    // A refusal comes back as false, not as an exception, and the later count of 2 shows that the
    // client is asked again instead of its earlier yes being reused.
    client.m_bAnswer = false;
    EXPECT_FALSE(manager.FireConfirmAuthentication(user, bFlag, password));
    EXPECT_EQ(client.m_nCalls, 2);
}

}  // namespace
