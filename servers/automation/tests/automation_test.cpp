// The server's classes as a host reaches them: by ProgID, aggregated, and
// the empty data object.
#include "servers/automation/Automation.h"
#include "servers/automation/FileRefCtrl.h"
#include "servers/automation/QBXDataObject.h"
#include "servers/automation/QBXFileDataObj.h"
#include "servers/automation/QBXLockBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One class under test: the name a host asks for, the class id that name must resolve to, and the
// interface requested at creation.
struct ClassRow {
    const char* progId;
    const CLSID* clsid;
    const IID* iid;
};

class AutomationClass : public ::testing::TestWithParam<ClassRow> {};

TEST_P(AutomationClass, IsMadeByItsProgIdOfEitherForm)
{
    RegisterAutomationClasses();
    // Both spellings must give the same class id, for example "Automation.QBXLockBytes" and
    // "Automation.QBXLockBytes.1".
    for (std::string progId : {std::string(GetParam().progId), std::string(GetParam().progId) + ".1"}) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK) << progId;
        EXPECT_EQ(clsid, *GetParam().clsid);
    }
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(*GetParam().clsid, nullptr, CLSCTX_INPROC_SERVER, *GetParam().iid,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    // Drops the one reference that creation handed out.
    object->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Automation, AutomationClass,
    ::testing::Values(ClassRow{kQBXLockBytesProgId, &CLSID_QBXLockBytes, &IID_IQBXLockBytes},
                      ClassRow{kQBXFileDataObjProgId, &CLSID_QBXFileDataObj, &IID_IQBXFileDataObj},
                      ClassRow{kQBXDataObjectProgId, &CLSID_QBXDataObject, &IID_IQBXDataObject},
                      ClassRow{kFileRefCtrlProgId, &CLSID_FileRefCtrl, &IID_IFileRefCtrl}),
    [](const auto& info) {
        // Test names may not hold a dot, so "Automation.QBXLockBytes" becomes "QBXLockBytes".
        // Without a dot, find gives npos, and npos + 1 is 0, which keeps the whole name.
        std::string name = info.param.progId;
        return name.substr(name.find('.') + 1);
    });

// An outer object that counts the references its inner parts pass to it.
class COuter final : public IUnknown {
public:
    // Refuses every interface: the test queries the inner object directly and uses the outer one
    // for its count.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Starts at 1 for the test's own hold. Release deletes nothing, because the object lives on
    // the stack.
    ULONG refs = 1;
};

TEST(Automation, AggregatedObjectsAnswerThroughTheOuterUnknown)
{
    RegisterAutomationClasses();
    // The lock bytes class is not in this list, since the test asks for IDataObject and
    // CQBXLockBytes does not give it.
    for (const CLSID* clsid : {&CLSID_QBXFileDataObj, &CLSID_QBXDataObject, &CLSID_FileRefCtrl}) {
        COuter outer;
        IUnknown* inner = nullptr;
        // An aggregated object may be asked for IID_IUnknown alone at creation; another interface
        // is refused even though the class has it.
        EXPECT_EQ(CoCreateInstance(*clsid, &outer, CLSCTX_INPROC_SERVER, IID_IDataObject,
                                   reinterpret_cast<void**>(&inner)),
                  CLASS_E_NOAGGREGATION);
        ASSERT_EQ(CoCreateInstance(*clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&inner)),
                  S_OK);
        IDataObject* data = nullptr;
        // The interface comes from the inner unknown, but its reference is charged to the outer
        // object: the count goes from 1 to 2, and back to 1 on release.
        ASSERT_EQ(inner->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
        EXPECT_EQ(outer.refs, 2u);
        data->Release();
        EXPECT_EQ(outer.refs, 1u);
        // Released while outer, declared earlier in the loop body, is still alive.
        inner->Release();
    }
}

TEST(QBXDataObject, AnswersNotImplementedToEveryDataCall)
{
    IDataObject* data = nullptr;
    ASSERT_EQ(CreateQBXDataObject(nullptr, IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    FORMATETC format;
    STGMEDIUM medium;
    IEnumFORMATETC* formats = nullptr;
    IEnumSTATDATA* advice = nullptr;
    DWORD connection = 0;
    // Wrapped as callables so one loop can check them. The index in a failure message counts from
    // 0, so "call 3" is GetCanonicalFormatEtc.
    const std::function<HRESULT()> calls[] = {
        [&] { return data->GetData(&format, &medium); },
        [&] { return data->GetDataHere(&format, &medium); },
        [&] { return data->QueryGetData(&format); },
        [&] { return data->GetCanonicalFormatEtc(&format, &format); },
        [&] { return data->SetData(&format, &medium, TRUE); },
        [&] { return data->EnumFormatEtc(DATADIR_GET, &formats); },
        [&] { return data->DAdvise(&format, 0, nullptr, &connection); },
        [&] { return data->DUnadvise(1); },
        [&] { return data->EnumDAdvise(&advice); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(calls[i](), E_NOTIMPL) << "call " << i;

    IUnknown* other = nullptr;
    for (const IID* iid : {&IID_IQBXDataObject, &IID_ISupportErrorInfo}) {
        ASSERT_EQ(data->QueryInterface(*iid, reinterpret_cast<void**>(&other)), S_OK);
        other->Release();
    }
    EXPECT_EQ(data->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    ISupportErrorInfo* errors = nullptr;
    data->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errors));
    // Rich error information is promised for the object's own interface and denied for
    // IDataObject.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQBXDataObject), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDataObject), S_FALSE);
    errors->Release();
    data->Release();
}

}  // namespace
