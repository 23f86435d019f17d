// CRTFRequest: one piece of rich text asked of the host, which keeps the
// rich-text editor that puts texts together. The record is sent (never
// posted) with WM_QBX_RTF_REQUEST to the calling thread's main window as
// the first message parameter and lives on the sender's stack for the call;
// the answer 1 means done. A build begun with code 0 is ended with code 1
// by every sender. The thread that sends it waits for each answer.
#pragma once

#include "corestore/tree/QBXID.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>

struct CRTFRequest {
    enum Code : std::int32_t {
        kBegin = 0,           // begin a build; the host writes its identifier into m_ID
        kEnd = 1,             // end the build
        kText = 2,            // a text (const char*), m_pArg2 a font command or null
        kMsgData = 3,         // the rich text of an item text (CMsgData*)
        kPicture = 4,         // the picture of an image item (CImageData*)
        kDatabase = 5,        // a database item as a table
        kForm = 6,            // a form item with its field values
        kAttachment = 7,      // an attachment item with its file
        kHyperlink = 8,       // link text (const char*), m_pArg2 the URL (const char*)
        kTableRow = 9,        // one table row, cells separated by tabs
        kLoad = 10,           // an item text (CMsgData*) into the build
        kStore = 11,          // the build into an item text (CMsgData*), m_pArg2 the item or null
        kAttachmentCount = 12,  // the loaded text's embedded files: m_pArg1 an std::int32_t* for the count
        kFirstAttachment = 13,  // its first embedded file: m_pArg1 a CRTFAttachmentAnswer*
        kFirstPicture = 14      // its first picture: m_pArg1 a CRTFPictureAnswer*
    };

    CQBXID m_ID;
    std::int32_t m_nCode = kBegin;
    const void* m_pArg1 = nullptr;
    const void* m_pArg2 = nullptr;
    std::int32_t m_nLevel = -1;
};

// What codes 13 and 14 fill: the name of the file, and a new stream of its
// bytes that the asker releases; for an embedded file also whether the
// text shows it as a picture rather than as an icon.
struct CRTFPictureAnswer {
    std::string m_csName;
    IStream** m_ppStream = nullptr;
};
struct CRTFAttachmentAnswer : CRTFPictureAnswer {
    bool m_bShownAsPicture = false;
};

// Sends the request to the calling thread's main window and gives its
// answer; 0 when the thread has none.
LRESULT SendRTFRequest(CRTFRequest& request);

// A character style switched on or off; style 2 marks labels and captions.
struct CRTFCharStyle {
    std::int32_t m_nStyle = 0;
    bool m_bOn = false;
};

// The look of a text of codes 2 and 9: a style, a colour (-1: none) and a
// font, each optional.
class CRTFFontCommand {
public:
    CRTFFontCommand() = default;
    CRTFFontCommand(const CRTFFontCommand&) = delete;
    CRTFFontCommand& operator=(const CRTFFontCommand&) = delete;
    virtual ~CRTFFontCommand() = default;

    void SetCharStyle(std::int32_t nStyle, bool bOn)
    {
        m_pRTFCharStyle = std::make_unique<CRTFCharStyle>(CRTFCharStyle {nStyle, bOn});
    }
    void SetFont(const LOGFONTA& font) { m_pLogfont = std::make_unique<LOGFONTA>(font); }

    std::unique_ptr<CRTFCharStyle> m_pRTFCharStyle;
    COLORREF m_Color = static_cast<COLORREF>(-1);
    std::unique_ptr<LOGFONTA> m_pLogfont;
};
