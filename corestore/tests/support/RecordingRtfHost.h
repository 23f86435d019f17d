// A main window for the calling thread that records every rich-text request
// and answers 1 (0 for the code it is told to refuse). It builds nothing.
#pragma once

#include "corestore/events/QBXMessages.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/RTFRequest.h"
#include "platform/wintypes/messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class CRecordingRtfHost {
public:
    struct Request {
        std::int32_t nCode;
        std::int32_t nLevel;
        std::string text;  // the text of codes 2, 8 and 9, the plain text of code 3
        CQBXID id;
    };

    CRecordingRtfHost()
        : m_hMain(CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
              if (message != WM_QBX_RTF_REQUEST)
                  return 0;
              auto& request = *reinterpret_cast<CRTFRequest*>(wParam);
              Request seen {request.m_nCode, request.m_nLevel, {}, request.m_ID};
              if (request.m_nCode == CRTFRequest::kText || request.m_nCode == CRTFRequest::kTableRow ||
                  request.m_nCode == CRTFRequest::kHyperlink)
                  seen.text = static_cast<const char*>(request.m_pArg1);
              if (request.m_nCode == CRTFRequest::kMsgData)
                  seen.text = static_cast<const CMsgData*>(request.m_pArg1)->GetPlainText();
              m_Requests.push_back(seen);
              return request.m_nCode == m_nRefused ? 0 : 1;
          }))
    {
        SetMainWindow(m_hMain);
    }
    ~CRecordingRtfHost()
    {
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }
    CRecordingRtfHost(const CRecordingRtfHost&) = delete;
    CRecordingRtfHost& operator=(const CRecordingRtfHost&) = delete;

    // "code@level" of each request, in order.
    std::string Codes() const
    {
        std::string out;
        for (const Request& r : m_Requests)
            out += (out.empty() ? "" : " ") + std::to_string(r.nCode) + "@" + std::to_string(r.nLevel);
        return out;
    }

    HWND m_hMain;
    std::vector<Request> m_Requests;
    std::int32_t m_nRefused = -1;
};

}  // namespace testsupport
