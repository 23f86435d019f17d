// CDocumentMergeContext: a merge whose values come from another document,
// the source. A record is the block of the source's lines that follows a
// line holding the data marker, up to the line before the next marker (the
// source's last line after the last marker; the whole source without a
// marker). Each merge fills the fields "@1" to "@9" of the destination with
// the record's lines in order; fields past the record's last line become
// empty, and a value that holds a field's name stays as it is. The source lives in an off-screen editor of its own.
// User-interface thread only.
#pragma once

#include "itempanes/MergeContext.h"

#include <memory>
#include <string>
#include <vector>

class CMsgData;

class CDocumentMergeContext : public CMergeContext {
public:
    static constexpr UINT kSourceId = 8889;
    static constexpr int kFieldCount = 9;

    CDocumentMergeContext(CWnd& parent, const char* dataMarker, const CMsgData& source);
    ~CDocumentMergeContext() override;

    bool HaveMoreDocs() const override { return m_bHaveMoreDocs; }
    // The merge itself: the record that follows lastPosition into the
    // destination's fields; false when no record is left. lastPosition and
    // haveMore move on to the next record.
    static bool MergeOneDocument(CQBTer& source, CQBTer& destination, const char* marker, long& lastPosition,
                                 bool& haveMore);

    CQBTer& Source();
    const std::string& GetDataMarker() const { return m_strDataMarker; }
    long GetLastPosition() const { return m_nLastPosition; }
    void DestroySourceEditor();

protected:
    void Prepare() override;
    // With keepPosition the position and the have-more flag are put back,
    // so that the next call merges the same record again.
    bool MergeOneDocument(bool keepPosition) override;

private:
    void CreateSourceEditor();
    // Every "@n" becomes the n-th value, in one walk: what went in is never
    // searched again.
    static void MergeFields(CQBTer& destination, const std::vector<std::string>& values);

    std::string m_strDataMarker;
    const CMsgData& m_Source;
    long m_nLastPosition = 0;
    std::unique_ptr<CQBTer> m_pSource;
    bool m_bHaveMoreDocs = true;
};
