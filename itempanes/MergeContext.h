// CMergeContext: merges field values into rich-text documents. Each
// document is loaded into a hidden editor (the destination editor), the
// derived class replaces the field markers in it by its values, and the
// result is stored back into the same document. A closed marker is
// replaced where it stands; an open one ("{Name" without its brace) takes
// the whole field up to the next "}", padded to the field's width. The
// search goes on behind what was put in, so a value that holds its own
// marker is never merged again. User-interface thread only.
#pragma once

#include "itempanes/QBTer.h"

#include <memory>
#include <vector>

class CMsgData;
class CWnd;

class CMergeContext {
public:
    static constexpr UINT kDestinationId = 8888;

    explicit CMergeContext(CWnd& parent);
    virtual ~CMergeContext();
    CMergeContext(const CMergeContext&) = delete;
    CMergeContext& operator=(const CMergeContext&) = delete;

    // Every document in order, each but the last told that more follow;
    // stops at the first that gives false.
    virtual bool CreateOneDocument(std::vector<CMsgData>& documents);
    // Loads the document, merges, and stores it back unless the merge gave
    // false.
    virtual bool CreateOneDocument(CMsgData& document, bool moreParts);
    virtual bool HaveMoreDocs() const { return false; }

protected:
    // Creates the destination editor when there is none.
    virtual void Prepare();
    // Replaces the markers of the loaded document; false stops.
    virtual bool MergeOneDocument(bool moreParts) = 0;

    void CreateDestinationEditor();
    void DestroyDestinationEditor();
    CQBTer& Destination();
    CWnd& GetParentWindow() const { return m_parent; }

    // A hidden, empty editor under the parent; null when none can be made.
    static std::unique_ptr<CQBTer> CreateEditor(CWnd& parent, int id);
    // Every occurrence of the marker becomes the value as plain text; an
    // open marker without its brace ends the merge there.
    static void MergeFieldIntoDoc(CQBTer& editor, const char* marker, const char* value);
    // Every occurrence becomes the value's formatted text; an open marker
    // without its brace is passed over.
    static void MergeFieldIntoDoc(CQBTer& editor, const char* marker, const CMsgData& value);

private:
    CWnd& m_parent;
    std::unique_ptr<CQBTer> m_pDestination;
};
