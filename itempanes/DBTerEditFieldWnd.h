// The text, number and currency fields: the value shown in a rich-text
// editor borrowed from the editor pool while the window lives (given back
// also when the window object goes without its WM_DESTROY). The value is
// stored as rich text for text fields; number and currency fields store the
// number their text gives, and refuse a text that is no number with a
// message, keeping the stored value. User-interface thread only.
#pragma once

#include "itempanes/FieldWnd.h"
#include "itempanes/TextEditorWindowsManager.h"

class CSearchFind;

class CDBTerEditFieldWnd : public CDBFieldWnd, public CTextEditorWindowOwner, public IAttachmentContainer {
public:
    CDBTerEditFieldWnd();
    ~CDBTerEditFieldWnd() override;

    CQBTer* GetEditor() const { return m_pEditor; }
    bool IsReadOnly() const;
    bool IsEditingEnabled() const { return !IsReadOnly(); }
    // The editor's background from the field item's, and back.
    void LoadNodeData();
    void UpdateNodeData();

    void UpdateValue() override;
    void LoadFromValue() override;
    void UpdateView() override;
    void LoadView() override;
    void OnDeactivate() override;
    // The editor's text wrapped over the rectangle's width, from its top
    // down as far as it goes.
    int Print(CPrintEngine& engine, CRect& rect) override;
    virtual void OnTerKillFocus() { UpdateValue(); }

    bool Find(CSearchFind& request) override;
    bool EnterEditMode(DWORD flags) override;
    bool DirectCommandRequest(ElementWndCommand command, void* data) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    // CTextEditorWindowOwner
    int GetSelection(long* start, long* end) const override;
    int GetSelection(long* startLine, int* startColumn, long* endLine, int* endColumn) const override;
    // IAttachmentContainer
    std::string GetAttachmentFolderPath() override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The editor's input mode for the kind.
    virtual CQBTer::InputFormat GetInputFormat() const { return CQBTer::FreeText; }
    // Number and currency fields: the value for the shown text; false (with
    // the message shown) when the text is no number.
    bool ValueFromNumberText(CDBValue& value);
    // A number or currency field's value: its body when it has one, else
    // its number as text; true for the number.
    bool LoadNumber(const char* trace);

private:
    void ReturnEditor();
    void SetEditorDefaultFont();

    CQBTer* m_pEditor = nullptr;
    CTextEditorWindowsManager* m_pPool = nullptr;   // the pool the editor came from
};

class CDBTextFieldWnd : public CDBTerEditFieldWnd {};

class CDBNumberFieldWnd : public CDBTerEditFieldWnd {
public:
    void LoadFromValue() override;

protected:
    CQBTer::InputFormat GetInputFormat() const override { return CQBTer::NumberField; }
};

class CDBCurrencyFieldWnd : public CDBTerEditFieldWnd {
public:
    void LoadFromValue() override;

protected:
    CQBTer::InputFormat GetInputFormat() const override { return CQBTer::CurrencyField; }
};
