/*
 * Checks the text and error-object functions of the COM layer, with the reference counts that tie
 * them together: an error object is created, made pending, taken once and then read through
 * _com_error.
 */
#include "platform/wintypes/comerror.h"

#include <gtest/gtest.h>

namespace {

TEST(ComError, BstrKeepsLengthAndText)
{
    BSTR text = SysAllocStringUtf8("h\xC3\xA9llo");
    ASSERT_NE(text, nullptr);
    // The é is two bytes in UTF-8 but one UTF-16 unit, so the length is 5 and the byte length 10,
    // terminator excluded.
    EXPECT_EQ(SysStringLen(text), 5u);
    EXPECT_EQ(SysStringByteLen(text), 10u);
    EXPECT_EQ(text[5], 0);
    EXPECT_EQ(BstrToUtf8(text), "h\xC3\xA9llo");
    SysFreeString(text);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BstrToUtf8(nullptr), "");
}

TEST(ComError, GetErrorInfoTakesThePendingObject)
{
    IErrorInfo* info = CreateErrorInfoObject("Disk on fire", "Test");
    EXPECT_EQ(SetErrorInfo(0, info), S_OK);
    // The pending slot holds its own reference, so the object outlives this release.
    info->Release();

    IErrorInfo* taken = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
    ASSERT_NE(taken, nullptr);
    _com_error error(E_FAIL, taken);
    EXPECT_EQ(error.Description(), "Disk on fire");
    EXPECT_EQ(error.Source(), "Test");
    EXPECT_EQ(error.ErrorMessage(), "Unspecified error\r\n");

    IErrorInfo* again = nullptr;
    // The first call emptied the slot; a second finds nothing and sets the pointer to null.
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
    EXPECT_EQ(again, nullptr);
}

TEST(ComError, CopiesShareTheErrorObject)
{
    _com_error first(E_ABORT, CreateErrorInfoObject("stopped"));
    _com_error second = first;
    _com_error third(S_OK);
    third = second;
    EXPECT_EQ(third.Error(), E_ABORT);
    EXPECT_EQ(third.Description(), "stopped");
    IErrorInfo* info = first.ErrorInfo();
    ASSERT_NE(info, nullptr);
    info->Release();
    EXPECT_EQ(_com_error(E_FAIL).Description(), "");
}

TEST(ComError, ErrorObjectAnswersItsInterfaces)
{
    IErrorInfo* info = CreateErrorInfoObject("x");
    void* object = nullptr;
    EXPECT_EQ(info->QueryInterface(IID_IErrorInfo, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(info));
    static_cast<IErrorInfo*>(object)->Release();
    EXPECT_EQ(info->QueryInterface(GUID{1, 2, 3, {4}}, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The successful query's reference was released above and the refused one added none, so the
    // creator's is the last.
    EXPECT_EQ(info->Release(), 0u);
}

}  // namespace
