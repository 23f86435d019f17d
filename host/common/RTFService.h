// The host's rich-text service: answers WM_QBX_RTF_REQUEST for the item
// kinds and the clipboard. Code 0 opens a context (a build of one rich
// text): under the identifier the request brings (a note's build carries
// the note's in every request), or under a fresh one written into the
// request when it brings none; the later requests carry it, and code 1
// closes it. A context opened under an identifier already open stands
// in for the older one until it is closed. In between, pieces go in (text, the rich
// text of an item text, pictures, databases as tables, forms as label
// rows, attachments as file objects, hyperlinks, table rows), code 10
// replaces the text by an item text, code 11 stores it into an item text,
// and codes 12 to 14 tell of the embedded files and pictures of what was
// loaded. Both faces of the host answer through it: qbx from its message
// window, the desktop program from its main frame. Each thread has its own
// service; a request names only contexts of the thread that opened them.
#pragma once

#include "corestore/texts/RTFRequest.h"
#include "corestore/tree/QBXID.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace qbxhost {

class CRTFService {
public:
    CRTFService();
    ~CRTFService();
    CRTFService(const CRTFService&) = delete;
    CRTFService& operator=(const CRTFService&) = delete;

    // 1 when done, 0 when not (an unknown context or code, a piece that
    // cannot go in).
    LRESULT Answer(CRTFRequest& request);
    // The contexts open now.
    std::size_t GetOpenCount() const;

    // The calling thread's service.
    static CRTFService& ForThread();

private:
    struct CContext;

    std::map<CQBXID, std::vector<std::unique_ptr<CContext>>> m_Contexts;
};

// A window procedure's share: true (and the answer) for WM_QBX_RTF_REQUEST,
// answered by the calling thread's service.
bool AnswerRTFRequest(UINT message, WPARAM wParam, LRESULT& result);

}  // namespace qbxhost
