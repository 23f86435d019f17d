// CRTFHtmlConverter: RTF to HTML and HTML to RTF for item texts, e-mail
// bodies and the clipboard. One converter is one conversion session: a
// conversion opens it (ending the one before), and it stays open so that the
// pictures that conversion wrote into the picture folder can be listed by
// count and index, until the next conversion or the destructor. Pictures
// go into the folder given, or into the private temporary folder when that
// is empty. Outputs end with a zero byte after their length. Nothing leaves
// the converter as an exception: failures give false, with an assertion
// or a trace. Each thread uses its own converters.
#pragma once

#include "corestore/datafile/RowBytes.h"

#include <mutex>
#include <string>

class CRTFHtmlConverter {
public:
    CRTFHtmlConverter();
    // Ends the open session (assertion "bEndSessionOk" when that fails).
    virtual ~CRTFHtmlConverter();
    CRTFHtmlConverter(const CRTFHtmlConverter&) = delete;
    CRTFHtmlConverter& operator=(const CRTFHtmlConverter&) = delete;

    // The RTF bytes of the buffer become HTML bytes (UTF-8) in it; the
    // buffer's size is then the HTML's length + 1, its last byte zero.
    bool RTFToHtml(CRowBytes& oBuffer, const char* sPictureFolder);
    // The same on a text; an empty text gives true at once.
    bool RTFToHtml(std::string& csBuffer, const char* sPictureFolder);
    // HTML bytes (or a zero-terminated HTML text) become RTF bytes. Pictures
    // of data: URLs are written into the folder, pictures the page names
    // inside that folder are taken from there; nothing is fetched from
    // anywhere else. The RTF names each picture's file.
    bool HTMLToRtf(CRowBytes& oBuffer, const char* sPictureFolder);
    bool HTMLToRtf(const char* sHTML, CRowBytes& oBuffer, const char* sPictureFolder);

    // The number of pictures the last conversion wrote (or took from the
    // folder); false without an open session.
    bool GetPictureCount(DWORD& nCount);
    // The full path of one of them; false for a bad index or without a session.
    bool GetPictureName(DWORD nIndex, std::string& csName);
    // The folder pictures go to when none is given; empty (after an
    // assertion) when it cannot be had.
    static void GetDefaultDownloadDir(std::string& csDir);

protected:
    // Ends the open session and forgets it; false (after an assertion) when
    // there is none or ending it fails.
    bool EndSession();

private:
    enum class EDirection { HtmlToRtf = 1, RtfToHtml = 2 };
    bool Convert(CRowBytes& oBuffer, const BYTE* input, DWORD inputLength, const char* sPictureFolder,
                 EDirection direction, const char* exceptionTrace, bool bTextForm = false);

    DWORD m_dwSessionId = 0;

    static std::mutex s_CriticalSection;
};
