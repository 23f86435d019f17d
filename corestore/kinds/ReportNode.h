// CReportNode: a report, kind NT_REPORT ("Report"): a rich-text body with
// a marker text, a destination number and the To, Cc, Bcc and Subject
// lines. The thread that owns the model uses it.
//
// Node stream: common extra data = the marker (string; from data-file
// version 1103 the item tree's PBReportData block instead); content = the
// element's, then the destination (one byte), the body (CMsgData with its
// text in the stream), To, Cc, Bcc and Subject (strings).
#pragma once

#include "corestore/kinds/RecipientsNode.h"
#include "corestore/texts/MsgData.h"

#include <cstdint>
#include <string>

enum EReportDestination : std::int32_t { rptdUnknown = 0 };

class CReportNode : public CRecipientsNode, public CDocDataOwner {
public:
    // Destination rptdUnknown, an empty RTF body, empty texts.
    CReportNode();
    explicit CReportNode(const CQBXID& id);
    // Loads the source and copies it (Copy).
    CReportNode(const CReportNode& other);
    ~CReportNode() override = default;

    // The body (CopyData), marker, destination and the four texts; embedded
    // objects are not inserted again.
    void Copy(const CReportNode& other);

    CNode* Duplicate() const override { return new CReportNode(*this); }
    NODETYPE GetNodeType() const override { return NT_REPORT; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Report"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    bool CanMoveChildren() const override { return false; }
    int GetSearchElementType() const override { return 14; }
    // Similar elements that are both reports with the same destination.
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;

    // Loads the report.
    CMsgData& GetData();
    const CMsgData& GetData() const;
    const CDocData* GetDocData() const override { return &m_Body; }
    using CDocDataOwner::GetDocData;

    // Without loading.
    const std::string& GetMarker() const { return m_csMarker; }
    // The marker as read from the item tree: no event, not dirty.
    void SetStoredMarker(const std::string& text) { m_csMarker = text; }
    EReportDestination GetDestination() const;
    std::string GetTo() const override;
    std::string GetCC() const override;
    std::string GetBCC() const override;
    virtual std::string GetSubject() const;
    // An unchanged value (letter case counts) does nothing; a changed one is
    // stored inside a property-changed event (49 to 54) and marks the report
    // dirty.
    void SetMarker(const std::string& text);
    void SetDestination(EReportDestination destination);
    void SetTo(const std::string& text) override;
    void SetCC(const std::string& text) override;
    void SetBCC(const std::string& text) override;
    virtual void SetSubject(const std::string& text);

    std::string GetPlainText() const override;
    // The body, To, Cc, Bcc, the subject and the marker; loaded when entered.
    bool FillSearchKeyBody(CSearchKey& key) override;
    int AddToSearchFilter(CSearchFilter& scope, int parent) override;
    void SetBodyAsPlainText(std::string text) override;

    unsigned GetMemSizeEstimateItself() const override { return sizeof(CReportNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void FreeContent() override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadContent(CQBXStreamHelper& sh) override;

    // The property numbers of the setters' events.
    enum : std::int32_t {
        kPropMarker = 49,
        kPropDestination = 50,
        kPropTo = 51,
        kPropCC = 52,
        kPropBCC = 53,
        kPropSubject = 54
    };

private:
    void Construct();
    template <class T>
    void SetValue(T& field, const T& value, std::int32_t property);

    CMsgData m_Body;
    std::string m_csMarker;
    std::int32_t m_nDestination = rptdUnknown;
    std::string m_csTo;
    std::string m_csCC;
    std::string m_csBCC;
    std::string m_csSubject;
};
