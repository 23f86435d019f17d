// The window of an OLE object item and the container's side of its object.
// COleObject loads the object from the item's storage or creates it from
// what the item was made from, saves it back, draws it and hears its
// notifications; COleInPlaceObject adds the in-place site and frame and the
// record of the object active in place; COleObjectWnd shows it. The objects
// are the embedded objects of platform/ui/oleobject.h: none is ever
// activated in place or edited in its program here (no program serves
// another's objects); the primary verb opens a packaged or linked document
// through the opener seam. User-interface thread only.
#pragma once

#include "corestore/kinds/OleNode.h"
#include "itempanes/ElementWnd.h"
#include "platform/ui/oleobject.h"

#include <atomic>

class CQBX;

// The two window handles the in-place site and frame report: the main
// frame's for the frame, the item window's for the site.
class CHwndProvider {
public:
    virtual HWND GetFrameHwnd() = 0;
    virtual HWND GetSiteHwnd() = 0;

protected:
    ~CHwndProvider() = default;
};

// The in-place site's and the frame's IOleWindow: each its own handle.
class IOleInPlaceSite_impl : public IOleInPlaceSite, public virtual CHwndProvider {
public:
    // A null output raises "NULL != phwnd".
    HRESULT GetWindow(HWND* phwnd) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

protected:
    ~IOleInPlaceSite_impl() = default;
};
class IOleInPlaceFrame_impl : public IOleInPlaceFrame, public virtual CHwndProvider {
public:
    HRESULT GetWindow(HWND* phwnd) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

protected:
    ~IOleInPlaceFrame_impl() = default;
};

class COleObject : public IAdviseSink, public IOleClientSite {
public:
    enum ItemState { emptyState = 0, loadedState = 1, openState = 2 };
    // The codes of OnChange.
    enum ChangeCode { changed = 0, saved = 1, closed = 2, renamed = 3, stateChanged = 4, aspectChanged = 5 };

    COleObject() = default;
    virtual ~COleObject();
    COleObject(const COleObject&) = delete;
    COleObject& operator=(const COleObject&) = delete;

    // IUnknown: a count only; the window owns the object.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return --m_nRefs; }
    // IAdviseSink
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { OnObjectDataChange(); }
    void OnViewChange(DWORD aspect, LONG) override { OnChange(changed, aspect); }
    void OnSave() override { OnChange(saved, 0); }
    void OnClose() override { OnChange(closed, 0); }
    // IOleClientSite
    HRESULT SaveObject() override;
    HRESULT ShowObject() override
    {
        ShowItemWindow();
        return S_OK;
    }
    HRESULT OnShowWindow(BOOL show) override;
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    virtual void OnSavedIntoStorage() {}
    void ReleaseObject(DWORD closeOption = OLECLOSE_NOSAVE);
    virtual void CloseObject(DWORD closeOption);
    // Aspect -1: the item's draw aspect. False without an object or when it
    // cannot be drawn.
    virtual bool Draw(HDC dc, const RECT& bounds, DWORD aspect);
    virtual void* QueryObjectInterface(REFIID iid);
    virtual CQBX* GetDocument() = 0;
    virtual std::string GetDataFilePath() { return {}; }
    virtual DWORD GetDrawAspect() = 0;
    // The result of OleSave (0 when nothing was saved).
    virtual HRESULT SaveIntoStorage(bool force);
    virtual bool FinishCreate();
    virtual const COleObjectData& GetObjectData() const = 0;
    virtual COleObjectData& GetObjectDataForChange() = 0;
    // Raises a failure as COleException.
    virtual void CheckResult(HRESULT hr);
    virtual void ShowItemWindow() = 0;
    virtual void OnObjectDataChange() {}
    virtual void OnChange(int code, DWORD value) = 0;

    // Loads the object from the item's storage, else creates it by the
    // item's init type; false (nothing kept) on failure.
    bool LoadOrCreate();
    HRESULT Run();
    void SetExtent(const SIZEL& size, DWORD aspect);
    // The object for the clipboard: the embedding under "Embedded Object",
    // the object descriptor, the cached pictures. False on a failure.
    bool GetClipboardData(COleDataSource* source, const POINT* offset, const SIZE* size);

    IOleObject* GetOleObject() const { return m_lpObject; }
    int GetItemState() const { return m_nItemState; }
    static HRESULT GetLastStatus() { return s_lastStatus; }

protected:
    bool LoadObject();
    bool CreateObject();
    // The creation's check: the object's type, or the storage released.
    bool CheckCreation(HRESULT hr);

    IOleObject* m_lpObject = nullptr;
    DWORD m_dwConnection = 0;
    int m_nItemState = emptyState;

private:
    std::atomic<ULONG> m_nRefs {0};
    static HRESULT s_lastStatus;
};

// The container's side of activation in place: the object's in-place site
// and frame. An object of another program would be activated and edited
// inside the item window through them; the objects of platform/ui never
// ask (their verbs open the document through the opener seam).
class COleInPlaceObject : public COleObject, public IOleInPlaceSite_impl, public IOleInPlaceFrame_impl {
public:
    // Forgets the record of the object active in place.
    COleInPlaceObject();
    ~COleInPlaceObject() override;

    // IUnknown, one count for every table.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return COleObject::AddRef(); }
    ULONG Release() override { return COleObject::Release(); }

    // The window handles the site and the frame report; a null output
    // raises "NULL != phwnd".
    HRESULT GetSiteWindow(HWND* phwnd) { return IOleInPlaceSite_impl::GetWindow(phwnd); }
    HRESULT GetFrameWindow(HWND* phwnd) { return IOleInPlaceFrame_impl::GetWindow(phwnd); }
    virtual bool RunVerb(LONG verb, MSG* message) = 0;
    virtual CQBXFrame* GetFrame() = 0;

    // IOleInPlaceSite. Only an embedded object shown as its content is
    // activated in place.
    HRESULT CanInPlaceActivate() override;
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnPosRectChange(const RECT*) override { return E_NOTIMPL; }
    // IOleInPlaceFrame: border space from the host's frame; no menus merged.
    HRESULT GetBorder(RECT* border) override;
    HRESULT RequestBorderSpace(const BORDERWIDTHS*) override { return S_OK; }
    HRESULT SetBorderSpace(const BORDERWIDTHS* widths) override;
    HRESULT SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR name = nullptr) override;
    HRESULT InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return S_OK; }
    HRESULT SetMenu(HMENU, HANDLE, HWND) override { return E_NOTIMPL; }
    HRESULT RemoveMenus(HMENU) override { return S_OK; }
    HRESULT SetStatusText(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, WORD) override { return E_NOTIMPL; }

    void ActivateInPlaceObject();
    void DeactivateInPlaceObject();
    void ResizeBorder(const RECT& rect);
    static IOleInPlaceObject* GetInPlaceObject() { return m_pOleInPlaceObject_ex; }
    static IOleInPlaceActiveObject* GetActiveInPlaceObject() { return m_pOleInPlaceActiveObject_ex; }
    static bool IsOleObjectActive() { return m_pOleInPlaceObject_ex != nullptr; }

protected:
    RECT m_InPlaceRect {};

private:
    static void ForgetActive();

    DWORD m_dwReserved = 0;
    static IOleInPlaceObject* m_pOleInPlaceObject_ex;
    static IOleInPlaceActiveObject* m_pOleInPlaceActiveObject_ex;
};

class COleObjectWnd : public CElementWnd, public COleInPlaceObject {
public:
    COleObjectWnd() = default;
    ~COleObjectWnd() override;

    // COleObject
    CQBX* GetDocument() override { return CElementWnd::GetQBX(); }
    std::string GetDataFilePath() override;
    DWORD GetDrawAspect() override;
    const COleObjectData& GetObjectData() const override;
    COleObjectData& GetObjectDataForChange() override;
    void ShowItemWindow() override;
    void OnChange(int code, DWORD value) override;
    // COleInPlaceObject
    HWND GetFrameHwnd() override;
    HWND GetSiteHwnd() override { return GetSafeHwnd(); }
    bool RunVerb(LONG verb, MSG* message) override;
    CQBXFrame* GetFrame() override { return GetQBXFrame(); }
    // The object's own frame, no document window, the client rectangle.
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                             OLEINPLACEFRAMEINFO* info) override;
    // The object's size follows the window; it is saved into the item.
    HRESULT OnInPlaceDeactivate() override;
    HRESULT OnPosRectChange(const RECT* position) override;

    // CElementWnd
    bool ExitEditMode() override;
    void SaveContent() override;
    void PaintClient(CDC* dc) override;
    // "Embedded Object" or 0: the object's clipboard data; false otherwise.
    bool GetAsDataSource(COleDataSource* source, CLIPFORMAT format);
    // What the object read wrong ("" when nothing).
    std::string GetReadError();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldFocus) override;

private:
    COleNode* GetOleNode() const;
};
