// The fixture of the tests that meet the host's rich-text service as the
// model does: a document whose thread's main window answers through the
// service, with helpers for pictures and rich texts.
#pragma once

#include "corestore/kinds/CompressedImage.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/texts/MsgData.h"
#include "host/common/RTFService.h"
#include "host/tests/textbytes.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"
#include "platform/wintypes/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qbxtest {

// The thread's main window answers through the service, as qbx's does.
class RTFHost : public testsupport::ModelTest {
protected:
    RTFHost()
        : m_hMain(CreateMessageWindow([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
              LRESULT result = 0;
              return qbxhost::AnswerRTFRequest(message, wParam, result) ? result : 0;
          }))
    {
        SetMainWindow(m_hMain);
        m_Doc.SetOptions(&m_Options);
    }
    ~RTFHost() override
    {
        m_Doc.SetOptions(nullptr);
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    static std::string Rtf(const CMsgData& data) { return TextBytes(data); }
    static std::string Png(int width, int height)
    {
        CCompressedImage picture;
        EXPECT_TRUE(picture.CreateFromScratch(width, height, RGB(20, 120, 200), CCompressedImage::PNG_IMAGE));
        const std::vector<BYTE>& bytes = picture.GetData();
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string RtfWithPicture(const std::string& words, const std::string& png)
    {
        ter::CDocument doc;
        doc.InsertText(0, words, 0);
        ter::CEmbeddedObject object;
        EXPECT_TRUE(ter::MakePicture(png, object.pict));
        doc.InsertObject(doc.GetLength(), doc.AddObject(object, ter::CCharFormat {}));
        return ter::WriteRtf(doc);
    }

    HWND m_hMain;
    testsupport::CFakeOptions m_Options;
};

}  // namespace qbxtest
