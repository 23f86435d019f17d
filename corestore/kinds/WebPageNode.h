// Web page items, kind NT_WEB_PAGE ("Web Page"): the address a page was
// kept for, the address last shown and its title. The item window keeps the
// addresses typed for the item and offline copies of pages here, in memory
// only: an offline copy (COfflineContent) holds a saved page's bytes and
// writes them out as a file of its own in the private temporary folder,
// which it deletes when it goes. The thread that owns the model uses them.
//
// Node stream: the element's content, then title, location URL and last
// URL (strings). No extra data and no block in the item tree.
#pragma once

#include "corestore/tree/Element.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A text whose equality ignores letter case.
class CStringNoCase {
public:
    CStringNoCase() = default;
    CStringNoCase(const std::string& text) : m_Text(text) {}
    CStringNoCase(const char* pText) : m_Text(pText ? pText : "") {}
    operator const std::string&() const { return m_Text; }
    bool operator==(const CStringNoCase& other) const;
    // Starts at 0; for each byte (a signed character) hash * 33 + its upper case.
    std::size_t Hash() const;

private:
    std::string m_Text;
};

struct CStringNoCaseHash {
    std::size_t operator()(const CStringNoCase& text) const { return text.Hash(); }
};

class COfflineContent {
public:
    COfflineContent() = default;
    // Copies take the bytes only: each file is deleted by the record that
    // wrote it, once.
    COfflineContent(const COfflineContent& other) : m_Data(other.m_Data) {}
    COfflineContent& operator=(const COfflineContent& other);
    ~COfflineContent();

    // The file's bytes become the copy; nothing when there is no file at the
    // path, empty (after an assertion) when it cannot be measured or read.
    void Create(const std::string& path);
    // Writes the bytes to "QB_OC<record address>.dat" in the private
    // temporary folder (made for this user alone, never through a link) and
    // gives its path; empty when it cannot be written.
    std::string Extract();

    const std::vector<unsigned char>& GetData() const { return m_Data; }
    const std::vector<std::string>& GetFiles() const { return m_Files; }

private:
    std::vector<unsigned char> m_Data;
    std::vector<std::string> m_Files;
};

// Offline copies by address, letter case ignored.
class COfflineContentMap {
public:
    // The entry for the address, made empty when missing.
    COfflineContent& operator[](const std::string& url);
    void CreateOfflineContent(const std::string& url, const std::string& path) { (*this)[url].Create(path); }
    std::string ExtractOfflineContent(const std::string& url) { return (*this)[url].Extract(); }
    bool IsOfflineContentExists(const std::string& url) const { return m_Map.count(url) != 0; }
    // The entry goes, and the files it wrote with it.
    void RemoveKey(const std::string& url) { m_Map.erase(url); }
    void RemoveAll() { m_Map.clear(); }
    std::size_t GetCount() const { return m_Map.size(); }

private:
    std::unordered_map<CStringNoCase, std::unique_ptr<COfflineContent>, CStringNoCaseHash> m_Map;
};

class CWebPageNode : public CElement {
public:
    CWebPageNode() = default;
    explicit CWebPageNode(const CQBXID& id) : CElement(id) {}
    // The element and the three texts; no typed addresses, no offline copies.
    CWebPageNode(const CWebPageNode& other);
    ~CWebPageNode() override;

    CNode* Duplicate() const override { return new CWebPageNode(*this); }
    NODETYPE GetNodeType() const override { return NT_WEB_PAGE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Web Page"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    // Equal elements, and the three texts equal without regard to case.
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;

    // As stored, without loading.
    const std::string& GetTitle() const { return m_csTitle; }
    const std::string& GetLocationURL() const { return m_csLocationURL; }
    const std::string& GetLastURL() const { return m_csLastURL; }
    // A changed text (letter case counts) is stored and marks the item dirty.
    void SetTitle(const std::string& text);
    void SetLocationURL(const std::string& text);
    void SetLastURL(const std::string& text);
    // The address to open: the last URL, else the location URL, else the
    // caption, which then becomes the location URL (the item stays clean).
    std::string GetURL();

    std::vector<std::string>& GetTypedURLArray() { return m_TypedURLs; }
    COfflineContentMap& GetOfflineContent() { return m_OfflineContent; }
    void MakeURLOffline(const std::string& url, const std::string& path)
    {
        m_OfflineContent.CreateOfflineContent(url, path);
    }
    bool IsOfflineContentAvailable(const std::string& url) const
    {
        return m_OfflineContent.IsOfflineContentExists(url);
    }
    std::string ExtractOfflineData(const std::string& url) { return m_OfflineContent.ExtractOfflineContent(url); }
    void RemoveOfflineContent(const std::string& url) { m_OfflineContent.RemoveKey(url); }

    // A web page never takes node data from another item: raises "FALSE".
    [[noreturn]] static bool CanCopyNodeData(const CNode* pSource);

    unsigned GetMemSizeEstimateItself() const override { return sizeof(CWebPageNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void FreeContent() override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;

private:
    bool SameTexts(const CNode* pOther) const;
    void SetText(std::string& field, const std::string& text);

    std::string m_csTitle;
    std::string m_csLocationURL;
    std::string m_csLastURL;
    std::vector<std::string> m_TypedURLs;
    COfflineContentMap m_OfflineContent;
};
