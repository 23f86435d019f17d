#include "host/quillbox/MainFrame.h"
#include "host/quillbox/FormatBar.h"

#include "host/quillbox/DesktopTools.h"
#include "host/quillbox/FindDataFilesDlg.h"
#include "host/quillbox/PrintCommand.h"
#include "itempanes/ElementWindowContainer.h"
#include "host/quillbox/PrintPreviewCommand.h"

#include "common/QBXMessageNames.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/events/QBEventSender.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/search/SearchFind.h"
#include "corestore/tree/Element.h"
#include "host/common/RTFService.h"
#include "host/common/ShownCaption.h"
#include "host/quillbox/CalendarDesk.h"
#include "corestore/datafile/ConvertWD.h"
#include "host/common/ConvertOlderFile.h"
#include "host/quillbox/DataFileMenu.h"
#include "host/quillbox/EditFindCommands.h"
#include "host/quillbox/FormItemCommands.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/SelectorCommands.h"
#include "host/quillbox/MailDesk.h"
#include "host/quillbox/MailMenu.h"
#include "host/quillbox/ReplaceInItems.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/PinnedItems.h"
#include "itempanes/ElementWnd.h"
#include "itempanes/EmailWnd.h"
#include "host/quillbox/ItemFileCommands.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/QuillboxResources.h"
#include "host/quillbox/SearchDlg.h"
#include "host/quillbox/SelectorHost.h"
#include "selector/SelectorWidget.h"
#include "platform/logbook/logbook.h"
#include "platform/terqt/terview.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "plaintools/FileSystem.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/ProgramInfo.h"
#include "plaintools/StringResources.h"
#include "widgetkit/FileQuery.h"
#include "widgetkit/dMessage.h"

#include <algorithm>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace quillbox {
namespace {

// How soon the title shows that the file changed or was saved.
constexpr int kTitleRefreshMs = 250;
// The Selector's width at start; the item pane takes the rest.
constexpr int kSelectorWidth = 260;

const char* const kFilter = "Quillbox data files (*.wd3)|*.wd3|All files (*)|*|";

std::string NameOfPath(const std::string& path)
{
    return FileSystem::ExtractFile(path);
}

// The text of an item in the left pane: the caption qbx prints of it; the
// data file's own item, which has none, shows the file's name.
QString RowText(const CElement& item, const std::string& path, bool isFile)
{
    std::string caption = qbxhost::ShownCaption(item);
    if (caption.empty() && isFile)
        caption = NameOfPath(path);
    return QString::fromUtf8(caption.c_str());
}

bool Contains(const CElement& item, const CNode* node, int depth)
{
    if (&item == node)
        return true;
    // Every collection: a database's fields are items of the file too.
    for (int i = 0; i < item.GetChildrenAllCount() && depth < 256; ++i) {
        if (auto* child = dynamic_cast<const CElement*>(item.GetNodeAll(i)); child && Contains(*child, node, depth + 1))
            return true;
    }
    return false;
}

// Whether the widget or one of its parents is a text control with an undo
// of its own: the caption being edited, a note's text.
bool HasOwnUndo(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        // A web view (an HTML body) undoes in its document; the engine's
        // class is known by name, so that nothing here links it.
        if (dynamic_cast<const CTerView*>(widget) || widget->inherits("QLineEdit") || widget->inherits("QTextEdit") ||
            widget->inherits("QPlainTextEdit") || widget->inherits("QAbstractSpinBox") ||
            widget->inherits("QWebEngineView"))
            return true;
    }
    return false;
}

bool IsUndoKey(const QKeyEvent& key)
{
    const bool ctrl = (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    return key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
           (ctrl && (key.key() == Qt::Key_Z || key.key() == Qt::Key_Y));
}

// The frame's undo keys are shortcuts of its window; a text control with
// the focus keeps them for its own undo, as it had them before.
class CUndoKeyFilter : public QObject {
public:
    explicit CUndoKeyFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !IsUndoKey(*static_cast<QKeyEvent*>(event)))
            return QObject::eventFilter(watched, event);
        if (!HasOwnUndo(QApplication::focusWidget()))
            return false;
        event->accept();
        return true;
    }
};

// The common messages by number, for the trace of those not handled.
const char* NameOfMessage(UINT message)
{
    const UINT* numbers = GetCoreStoreMessages();
    for (int i = 0; i < kQBXCommonMessageCount; ++i) {
        if (numbers[i] == message)
            return kQBXCommonMessageNames[i];
    }
    return nullptr;
}

}  // namespace

// Tells the frame that the open file's model changed. The tree is walked
// for its changes on the title's timer, never once an event: a paste of
// thousands of items sends as many events.
class CChangeMark final : public CQBEventReceiver {
public:
    explicit CChangeMark(CQBX& document) : m_document(document) { m_document.AddReceiver(this); }
    ~CChangeMark() { m_document.DropReceiver(this); }
    CChangeMark(const CChangeMark&) = delete;
    CChangeMark& operator=(const CChangeMark&) = delete;

    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent*) override { m_bStale = true; }
    // Whether an event ended since the last call.
    bool TakeStale() { return std::exchange(m_bStale, false); }

private:
    CQBX& m_document;
    bool m_bStale = true;
};

CMainFrame::CMainFrame(CQuillboxApp& app)
    : m_app(app),
      m_pItemCommands(std::make_unique<CItemCommands>(
          [this] { return m_pSelectorHost ? m_wndSelector.GetCurrentNode() : nullptr; },
          [this] { return m_pPane.get(); })),
      m_pSelectorCommands(std::make_unique<CSelectorCommands>(
          [this]() -> CSelectorWnd* { return m_pSelectorHost ? &m_wndSelector : nullptr; })),
      m_pFormItemCommands(std::make_unique<CFormItemCommands>(
          [this] { return m_pSelectorHost ? m_wndSelector.GetCurrentNode() : nullptr; },
          [this](const CQBXID& id) { SelectNode(id); })),
      m_pPrintPreview(std::make_unique<CPrintPreviewCommand>()),
      m_pPrint(std::make_unique<CPrintCommand>(GetAssertFileDirectory() + GetIniFileName())),
      m_pMailMenu(std::make_unique<CMailMenuCommands>([this] { return m_pMailDesk.get(); },
                                                      [this] { return GetCommandItems(); },
                                                      [this]() -> CWnd* { return this; },
                                                      [this](CNode* made) { SelectNode(made->GetID()); })),
      m_pDataFileMenu(std::make_unique<CDataFileMenuCommands>(app, *this)),
      m_pDesktopTools(std::make_unique<CDesktopTools>(*this, app.GetOptions()))
{
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    MapCommand(ID_FILE_PRINT, [this] {
        const CNodeIDList items = PrintedItems();
        if (items.empty() || !m_app.GetDataFile())
            return;
        CElementWindowContainer* windows = m_pPane ? &m_pPane->GetFrame().GetContainer() : nullptr;
        CElementWnd* active = m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr;
        CQBXContext* context = m_wndSelector.GetContext();
        bool wantsPreview = false;
        m_pPrint->Print(m_app.GetDataFile()->GetDocument(), items, context, windows, active, &wantsPreview);
        if (wantsPreview)
            m_pPrintPreview->Preview(m_app.GetDataFile()->GetDocument(), items, context, windows);
    });
    MapUpdate(ID_FILE_PRINT, [this](CCmdUI* ui) { ui->Enable(m_app.GetDataFile() && !PrintedItems().empty()); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] {
        const CNodeIDList items = PrintedItems();
        if (items.empty() || !m_app.GetDataFile())
            return;
        m_pPrintPreview->Preview(m_app.GetDataFile()->GetDocument(), items, m_wndSelector.GetContext(),
                                 m_pPane ? &m_pPane->GetFrame().GetContainer() : nullptr);
    });
    MapUpdate(ID_FILE_PRINT_PREVIEW,
              [this](CCmdUI* ui) { ui->Enable(m_app.GetDataFile() && !PrintedItems().empty()); });
    MapCommand(ID_APP_EXIT, [this] { SendMessage(WM_CLOSE); });
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // After Esc left an item window's edit mode the keys go to the Selector.
    MapCommand(CElementWnd::ID_ELEMENT_ESCAPED, [this] {
        if (m_wndSelector.GetSafeHwnd())
            m_wndSelector.SetFocus();
    });
    MapCommand(ID_OPEN_CURRENT_ITEM_FILE, [this] {
        OpenItemFile(m_wndSelector.GetCurrentNode());
    });
    MapUpdate(ID_OPEN_CURRENT_ITEM_FILE, [this](CCmdUI* ui) {
        ui->Enable(HasItemFile(m_wndSelector.GetCurrentNode()) ? TRUE : FALSE);
    });
    // The e-mail window's context menu leaves "Show external images" to us.
    MapCommand(CEmailWnd::ID_SHOW_EXTERNAL_IMAGES, [this] {
        auto* email = dynamic_cast<CEmailWnd*>(m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr);
        if (email)
            email->ShowExternalImages();
    });
    MapUpdate(CEmailWnd::ID_SHOW_EXTERNAL_IMAGES, [this](CCmdUI* ui) {
        auto* email = dynamic_cast<CEmailWnd*>(m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr);
        ui->Enable(email && email->CanShowExternalImages() ? TRUE : FALSE);
    });
    // A recipient label of a message being written, and its context menu.
    MapCommand(CChangeRecipientsAction::ID_CHANGE_RECIPIENTS, [this] {
        if (auto* email = dynamic_cast<CEmailWnd*>(m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr))
            email->SelectRecipients();
    });
    MapUpdate(CChangeRecipientsAction::ID_CHANGE_RECIPIENTS, [this](CCmdUI* ui) {
        auto* email = dynamic_cast<CEmailWnd*>(m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr);
        ui->Enable(email && email->CanSelectRecipients() ? TRUE : FALSE);
    });
    MapCommand(ID_OPEN_IN_EXTERNAL_BROWSER, [this] {
        OpenInExternalBrowser(m_wndSelector.GetCurrentNode());
    });
    MapUpdate(ID_OPEN_IN_EXTERNAL_BROWSER, [this](CCmdUI* ui) {
        ui->Enable(HasWebAddress(m_wndSelector.GetCurrentNode()) ? TRUE : FALSE);
    });
    MapCommand(ID_OPEN_MESSAGE_SOURCE, [this] {
        OpenMessageSource(m_wndSelector.GetCurrentNode());
    });
    MapUpdate(ID_OPEN_MESSAGE_SOURCE, [this](CCmdUI* ui) {
        ui->Enable(HasMessageSource(m_wndSelector.GetCurrentNode()) ? TRUE : FALSE);
    });
    MapCommand(ID_SEARCH_FIND_ITEMS, [this] { OnFindItems(); });
    MapCommand(ID_SEARCH_REPLACE_ITEMS, [this] { OnReplaceInItems(); });
    MapUpdate(ID_SEARCH_REPLACE_ITEMS, [this](CCmdUI* ui) {
        CDataFileDocument* file = m_app.GetDataFile();
        ui->Enable(file && m_pSelectorHost && !file->GetDocument().IsReadOnlyMode() ? TRUE : FALSE);
    });
    MapCommand(ID_SEARCH_SHOW_ALL, [this] {
        if (m_pSelectorHost)
            m_pSelectorHost->SwitchFilter(false);
        UpdateCommandStates();
    });
    MapUpdate(ID_SEARCH_SHOW_ALL, [this](CCmdUI* ui) {
        ui->Enable(m_pSelectorHost && m_wndSelector.IsFiltering() ? TRUE : FALSE);
    });
    MapCommand(ID_FILE_FIND_DATA_FILES, [this] { OnFindDataFiles(); });
    MapUpdate(ID_SEARCH_FIND_ITEMS, [this](CCmdUI* ui) { ui->Enable(m_app.GetDataFile() && m_pSelectorHost ? TRUE : FALSE); });
    MapCommand(ID_VIEW_TOOLBAR, [this] { ToggleBar(m_wndToolBar); });
    MapCommand(ID_VIEW_STATUS_BAR, [this] { ToggleBar(m_wndStatusBar); });
    MapCommand(CFormatBar::ID_VIEW_FORMAT_BAR, [this] {
        if (m_pFormatBar)
            ToggleBar(m_pFormatBar->GetBar());
    });
    MapUpdate(CFormatBar::ID_VIEW_FORMAT_BAR, [this](CCmdUI* ui) {
        ui->SetCheck(m_pFormatBar && m_pFormatBar->GetBar().IsWindowVisible() ? 1 : 0);
    });
    auto whenOpen = [this](CCmdUI* ui) { ui->Enable(m_app.GetDataFile() != nullptr); };
    MapUpdate(ID_FILE_SAVE, whenOpen);
    MapUpdate(ID_FILE_CLOSE, whenOpen);
    MapUpdate(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { ui->SetCheck(m_wndToolBar.IsWindowVisible() ? 1 : 0); });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { ui->SetCheck(m_wndStatusBar.IsWindowVisible() ? 1 : 0); });
    for (SFrameCommand& command : FindCommands(*this))
        MapCommand(command.id, std::move(command.handler)), MapUpdate(command.id, std::move(command.update));
    for (const bool redo : {false, true}) {
        const UINT id = redo ? ID_EDIT_REDO : ID_EDIT_UNDO;
        MapCommand(id, [this, redo] { OnItemsUndo(redo); });
        MapUpdate(id, [this, redo](CCmdUI* ui) { OnUpdateItemsUndo(ui, redo); });
    }
}

CMainFrame::~CMainFrame()
{
    // The client widget may go later than this frame (Qt deletes it when
    // its loop next runs); the layout that names the frame goes now.
    delete m_pDockedLayout.data();
    delete m_pTitleTimer.data();
    // The Selector in it forgets the frame whose menus, commands and
    // captions it used: a focus or a key may reach it before it goes.
    m_wndSelector.SetFrame(nullptr);
    m_wndSelector.SetCaptionSource(nullptr);
    m_wndSelector.SetCommandSink(nullptr);
    wintypes::SetThreadMessageHandler(nullptr);
    m_pPane.reset();
    if (GetSafeHwnd())
        DestroyWindow();
    for (auto& [id, menu] : m_menus)
        DestroyMenu(menu);
    QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    for (; app && m_nWaitCursors > 0; --m_nWaitCursors)
        QGuiApplication::restoreOverrideCursor();
}

BOOL CMainFrame::Create()
{
    SetTitle(GetProgramCaption());
    if (!LoadFrame(IDR_MAINFRAME))
        return FALSE;
    // The windows made below (the editors of the item pane among them) are
    // parented to the main window.
    SetMainWindow(GetSafeHwnd());
    AfxSetMainWnd(this);
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return FALSE;
    m_pFormatBar = std::make_unique<CFormatBar>(
        [this]() -> CElementWnd* { return m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr; });
    if (!m_pFormatBar->Create(*this))
        return FALSE;
    const UINT indicators[] = {ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 1))
        return FALSE;
    m_wndStatusBar.SetPaneText(0, LoadStringA(AFX_IDS_IDLEMESSAGE));
    // The item windows post the status text to the thread (a link's address
    // under the mouse); no text brings back the idle message.
    wintypes::SetThreadMessageHandler([this](const MSG& message) {
        if (message.message == WM_QBX_STATUSBAR_SHOW && message.message != 0)
            SetStatusText(message.lParam ? reinterpret_cast<const char*>(message.lParam)
                                         : LoadStringA(AFX_IDS_IDLEMESSAGE),
                          0);
    });

    // The left pane: the items of the data file; the right one stays empty
    // until the item windows come.
    if (!m_wndSplitter.CreateStatic(this, 1, 2))
        return FALSE;
    RegisterSelectorFace();
    if (!m_wndSelector.Create(WS_VISIBLE, RECT{0, 0, kSelectorWidth, 500}, &m_wndSplitter,
                              static_cast<UINT>(m_wndSplitter.IdFromRowCol(0, 0))))
        return FALSE;
    m_wndSelector.SetCaptionSource([this](const CNode& node) {
        const auto* pElement = dynamic_cast<const CElement*>(&node);
        const bool isFile = m_app.GetDataFile() && &node == m_app.GetDataFile()->GetFileItem();
        return pElement ? RowText(*pElement, m_app.GetDataFilePath(), isFile).toStdString() : std::string();
    });
    m_wndSelector.SetCommandSink([this](UINT id) {
        // The same number in an item window opens a link: the Selector's
        // goes to the mail commands alone.
        if (id == ID_SEND_TO_EMAIL)
            m_pMailMenu->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        else
            SendMessage(WM_COMMAND, id, 0);
    });
    // The context menu is made of the frame's menus; what the Selector
    // does not answer goes through the frame's commands.
    m_wndSelector.SetFrame(this);
    m_pPane = std::make_unique<CItemPane>(*this);
    if (!m_pPane->Create(m_wndSplitter, static_cast<UINT>(m_wndSplitter.IdFromRowCol(0, 1))))
        return FALSE;
    m_wndSplitter.SetColumnInfo(0, kSelectorWidth, 0);
    m_wndSplitter.RecalcLayout();
    // The panes lie beside the docked bars.
    m_pDockedLayout = LayOutPanes(*this, m_wndSplitter);

    // The key events of every child of the window pass its filters.
    if (QWidget* window = uiqt::GetWidget(*this)) {
        m_pUndoKeys = new CUndoKeyFilter(window);
        window->installEventFilter(m_pUndoKeys.data());
    }

    m_pCalendarDesk = std::make_unique<CCalendarDesk>(*this);
    m_pMailDesk = std::make_unique<CMailDesk>();
    // What a transfer filed or marked sent is written at once, as qbx mail
    // writes it.
    m_pMailDesk->SetTransferEnd([this](bool) {
        SaveTree("a mail transfer");
        UpdateCommandStates();
    });
    // Without a system tray the indicator is the one sign of new mail; a
    // click goes to the waiting message, as one on the tray icon does.
    if (auto* bar = qobject_cast<QStatusBar*>(uiqt::GetWidget(m_wndStatusBar))) {
        m_pMailIndicator = new QToolButton(bar);
        m_pMailIndicator->setObjectName(QStringLiteral("qbxMailIndicator"));
        m_pMailIndicator->setAutoRaise(true);
        m_pMailIndicator->setIcon(bar->style()->standardIcon(QStyle::SP_MessageBoxInformation));
        m_pMailIndicator->hide();
        bar->addPermanentWidget(m_pMailIndicator);
        QObject::connect(m_pMailIndicator, &QToolButton::clicked, m_pMailIndicator, [this] {
            if (m_pMailDesk)
                m_pMailDesk->ClickIndicator();
        });
        m_pMailDesk->SetIndicatorChange([this] {
            if (!m_pMailIndicator || !m_pMailDesk)
                return;
            m_pMailIndicator->setToolTip(QString::fromStdString(m_pMailDesk->GetStatusTip()));
            m_pMailIndicator->setVisible(m_pMailDesk->GetStatusIcon() == 9);
        });
    }
    ShowDataFile();
    m_pTitleTimer = new QTimer(uiqt::GetWidget(*this));
    m_pTitleTimer->setInterval(kTitleRefreshMs);
    QObject::connect(m_pTitleTimer, &QTimer::timeout, m_pTitleTimer, [this] {
        RefreshTitle();
        if (m_pFormatBar)
            m_pFormatBar->Refresh();
    });
    m_pTitleTimer->start();
    ShowWindow(SW_SHOW);
    UpdateCommandStates();
    return TRUE;
}

CSelectorWidget* CMainFrame::GetItemTree() const
{
    return CSelectorWidget::Of(m_wndSelector);
}

void CMainFrame::ShowDataFile()
{
    CDataFileDocument* file = m_app.GetDataFile();
    m_pChangeMark.reset();
    if (file)
        m_pChangeMark = std::make_unique<CChangeMark>(file->GetDocument());
    m_bFileChanged = false;
    RefreshTitle();
    if (m_pPane)
        m_pPane->Detach();
    m_pSelectorHost.reset();
    if (m_pCalendarDesk)
        m_pCalendarDesk->Attach(file ? &file->GetDocument() : nullptr);
    if (m_pMailDesk)
        m_pMailDesk->Attach(file ? &file->GetDocument() : nullptr);
    if (!m_wndSelector.GetSafeHwnd() || !file)
        return;
    m_pSelectorHost = std::make_unique<CSelectorHost>(m_wndSelector, file->GetDocument());
    m_pSelectorHost->SetGoToView([this] {
        if (CElementWnd* pWnd = m_pPane ? m_pPane->GetFrame().GetActiveChildWnd() : nullptr)
            pWnd->SafeSetFocus();
    });
    m_pSelectorHost->SetBeforeDelete([this] {
        if (m_pPane)
            m_pPane->LeaveEditMode();
    });
    if (m_pPane)
        m_pPane->Attach(file->GetDocument(), m_wndSelector);
    m_wndSelector.Invalidate();
}

void CMainFrame::DetachDataFile()
{
    m_pChangeMark.reset();
    if (m_pCalendarDesk)
        m_pCalendarDesk->Detach();
    if (m_pMailDesk)
        m_pMailDesk->Detach();
    if (m_pPane)
        m_pPane->Detach();
    m_pSelectorHost.reset();
    if (m_wndSelector.GetSafeHwnd())
        m_wndSelector.Invalidate();
}

bool CMainFrame::AskToClose()
{
    // What the windows show goes into the items first.
    if (m_pPane)
        m_pPane->SaveContent();
    if (m_pSelectorHost)
        m_pSelectorHost->StoreCurrentItem();
    if (!m_app.IsDataFileModified()) {
        m_app.SaveViewState();
        return true;
    }
    if (m_bEndRequested) {
        std::string error;
        if (!m_app.SaveDataFile(error))
            _brtrace_("ending on request: %s\n", error.c_str());
        return true;
    }
    // Don't Save closes it without writing anything more.
    dlgMessage box(this, TRUE);
    box.SetCaption(GetProgramCaption());
    box.SetIcon(IDI_QUESTION);
    box.SetText(NameOfPath(m_app.GetDataFilePath()) + " has changes that are not saved yet.\n" +
                "Save them before the file closes?");
    box.AddButton("&Save", static_cast<UINT>(IDYES), TRUE);
    box.AddButton("Do&n't Save", static_cast<UINT>(IDNO));
    box.AddButton("Cancel", static_cast<UINT>(IDCANCEL));
    const INT_PTR answer = box.DoModal();
    if (answer == IDNO)
        return true;
    if (answer != IDYES)
        return false;
    std::string error;
    if (m_app.SaveDataFile(error))
        return true;
    MessageStop(error);
    return false;
}

void CMainFrame::EndOnRequest()
{
    m_bEndRequested = true;
    // A dialog's loop would come back to a frame that is gone. Our own
    // dialogs run their loop without exec, so the modal widget tells them.
    if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()) {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        QTimer::singleShot(10, &m_guard, [this] { EndOnRequest(); });
        return;
    }
    SendMessage(WM_CLOSE);
}

BOOL CMainFrame::CanClose()
{
    if (!AskToClose())
        return FALSE;
    m_app.CloseDataFile();
    return TRUE;
}

CNodeIDList CMainFrame::PrintedItems() const
{
    CNodeIDList items;
    if (!m_pSelectorHost)
        return items;
    CNodeIDArray selected;
    m_wndSelector.GetSelectedIDs(selected);
    items.assign(selected.begin(), selected.end());
    CQBXID current;
    if (items.empty() && m_wndSelector.GetCurrentNodeID(current))
        items.push_back(current);
    return items;
}

void CMainFrame::OnFileNew()
{
    if (!AskToClose())
        return;
    CFileQuery query("New Data File", 1, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    query.SetFilter(kFilter);
    query.Ext("wd3");
    query.SetInitialDir(GetProgramSettingsDirectory());
    query.FileName("Untitled.wd3");
    if (query.Run() == 0)
        return;
    std::string error;
    if (!m_app.NewDataFile(query.FileName(), error))
        MessageStop(error);
    ShowDataFile();
    SetStatusText(m_app.GetDataFile() ? "Made " + query.FileName() : LoadStringA(AFX_IDS_IDLEMESSAGE), 0);
}

void CMainFrame::OnFileOpen()
{
    if (!AskToClose())
        return;
    CFileQuery query("Open Data File", 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    query.SetFilter(kFilter);
    query.SetInitialDir(GetProgramSettingsDirectory());
    if (query.Run() == 0)
        return;
    OpenDataFilePath(query.FileName());
}

void CMainFrame::OnFindDataFiles()
{
    CFindDataFilesDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.GetPicked().empty() || !AskToClose())
        return;
    OpenDataFilePath(dialog.GetPicked());
}

void CMainFrame::OpenDataFilePath(const std::string& path)
{
    const std::string previous = m_app.GetDataFilePath();
    std::string error;
    if (!m_app.OpenDataFile(path, error)) {
        if (m_app.TellOpenFailure(path, error)) {
            ShowDataFile();
            return;
        }
        // Only the same file, tried again, was closed first: it comes back.
        // Else the file open before is still shown as it was.
        if (m_app.GetDataFile() || previous.empty())
            return;
        std::string again;
        if (!m_app.OpenDataFile(previous, again))
            MessageStop(again);
    }
    ShowDataFile();
}

void CMainFrame::OnFileSave()
{
    std::string error;
    if (!m_app.SaveDataFile(error))
        MessageStop(error);
    else
        SetStatusText("Saved " + m_app.GetDataFilePath(), 0);
}

void CMainFrame::OnFileClose()
{
    if (!AskToClose())
        return;
    m_app.CloseDataFile();
    ShowDataFile();
}

void CMainFrame::OnReplaceInItems()
{
    CDataFileDocument* file = m_app.GetDataFile();
    if (!file || !m_pSelectorHost || file->GetDocument().IsReadOnlyMode())
        return;
    CReplaceInItemsDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // A window being typed in saves its text and ends its editing step
    // first, so that the replace works on what it shows and undoes alone.
    if (m_pPane)
        m_pPane->LeaveEditMode();
    const SReplaceOutcome outcome = ReplaceInItems(file->GetDocument(), *file->GetFileItem(), dialog.GetRequest());
    if (outcome.nReplacements > 0) {
        if (m_pPane)
            m_pPane->ShowCurrentAgain();
        SaveTree("a replace in items");
        UpdateCommandStates();
    }
    AfxMessageBox(DescribeReplace(dialog.GetRequest(), outcome).c_str(), MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::OnFindItems()
{
    CDataFileDocument* file = m_app.GetDataFile();
    if (!file || !m_pSelectorHost)
        return;
    // What the windows show goes into the items first, so that it is found.
    if (m_pPane)
        m_pPane->SaveContent();
    CQBX& document = file->GetDocument();
    CSearchDlg dialog(
        document, *file->GetFileItem(), [this](const CQBXID& id) { return SelectNode(id); },
        [this] { return m_app.SaveSettings(); }, this);
    dialog.SetShowFilter([this](const CQBFilter& result) { return ShowFilter(result); });
    dialog.DoModal();
    UpdateCommandStates();
}

bool CMainFrame::ShowFilter(const CQBFilter& result)
{
    CDataFileDocument* file = m_app.GetDataFile();
    if (!file || !m_pSelectorHost || result.GetSize() == 0)
        return false;
    CSelectorWnd& selector = m_wndSelector;
    CQBFilter& shown = *selector.GetFilter(file->GetDocument().GetContextManager().GetDefaultContext());
    shown = result;
    shown.SetSearchTextKey(result.GetSearchTextKey());
    shown.SetSearchText(result.GetSearchText());
    // The first hit current, as the search dialog's list starts with it.
    CNode* pBase = file->GetDocument().GetNodeByID(result.GetCurrentNodePath().GetTargetNodeID(), true, true);
    CNode* pFirst = pBase ? result.GetNextNode(pBase, true) : nullptr;
    shown.SetCurrentNodePath(CNodePath(pFirst ? pFirst : pBase));
    m_pSelectorHost->SwitchFilter(true);
    return selector.IsFiltering();
}

void CMainFrame::OnAppAbout()
{
    std::string text = std::string(GetProgramCaption()) + "\nVersion " + GetProductVersion();
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::ToggleBar(CControlBar& bar)
{
    bar.ShowWindow(bar.IsWindowVisible() ? SW_HIDE : SW_SHOW);
    UpdateCommandStates();
}

void CMainFrame::GetMessageString(UINT id, std::string& text) const
{
    if (!LoadString(id, text))
        text.clear();
}

void CMainFrame::RefreshTitle()
{
    if (m_pChangeMark && m_pChangeMark->TakeStale()) {
        m_bFileChanged = m_app.IsDataFileModified();
        m_app.FollowHold();
    }
    std::string title = GetProgramCaption();
    if (CDataFileDocument* file = m_pChangeMark ? m_app.GetDataFile() : nullptr) {
        title += std::string(" - ") + (m_bFileChanged ? "*" : "") + NameOfPath(m_app.GetDataFilePath());
        if (file->GetDocument().IsReadOnlyMode())
            title += " (read-only)";
    }
    if (title != GetWindowText())
        SetWindowText(title);
}

void CMainFrame::SaveTreeLater()
{
    if (m_bTreeSaveQueued)
        return;
    m_bTreeSaveQueued = true;
    QTimer::singleShot(0, &m_guard, [this] {
        m_bTreeSaveQueued = false;
        SaveTree("a step over items");
    });
}

void CMainFrame::SaveTree(const char* after)
{
    if (CDataFileDocument* file = m_app.GetDataFile())
        file->GetDocument().GetSaveLoadManager().CommitPendingChanges();
    std::string error;
    if (m_app.IsDataFileModified() && !m_app.SaveDataFile(error))
        _brtrace_("quillbox: saving the tree after %s failed: %s\n", after, error.c_str());
}

void CMainFrame::OnItemsUndo(bool redo)
{
    CDataFileDocument* file = m_app.GetDataFile();
    if (!file)
        return;
    // A window being typed in saves its text and ends its editing step
    // first: that step is then the newest one.
    if (m_pPane)
        m_pPane->LeaveEditMode();
    CUndoManager& undo = file->GetDocument().GetUndoManager();
    // What is taken back goes to the redo list.
    const bool done = redo ? undo.Redo() : undo.Undo(true);
    if (!done)
        return;
    if (m_pPane)
        m_pPane->ShowCurrentAgain();
    // The items the step brought back or took away are written as any
    // other change of the tree is.
    SaveTree(redo ? "a redo" : "an undo");
    UpdateCommandStates();
}

void CMainFrame::OnUpdateItemsUndo(CCmdUI* ui, bool redo)
{
    CDataFileDocument* file = m_app.GetDataFile();
    const CUndoManager* undo = file ? &file->GetDocument().GetUndoManager() : nullptr;
    const bool available = undo && (redo ? undo->IsRedoAvailable() : undo->IsUndoAvailable());
    const char* description = undo ? (redo ? undo->GetRedoDescription() : undo->GetUndoDescription()) : nullptr;
    std::string text = redo ? "&Redo" : "&Undo";
    if (available && description && *description)
        text += std::string(" ") + description;
    ui->Enable(available ? TRUE : FALSE);
    ui->SetText(text.c_str());
}

QWidget* CMainFrame::FocusedWidget() const
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    // A window that is not active keeps the widget that had the focus.
    QWidget* window = uiqt::GetWidget(*this);
    return window ? window->focusWidget() : nullptr;
}

bool CMainFrame::SelectorEditorHasFocus() const
{
    const CSelectorEdit* pEdit = m_wndSelector.GetSelectorEditCtrl();
    const QWidget* editor = pEdit ? uiqt::GetWidget(*pEdit) : nullptr;
    return editor && FocusedWidget() == editor;
}

bool CMainFrame::SelectorTakesSpelling() const
{
    const QWidget* face = uiqt::GetWidget(m_wndSelector);
    if (!face || !m_pSelectorHost || !face->hasFocus())
        return false;
    const auto* pElement = dynamic_cast<const CElement*>(m_wndSelector.GetCurrentNode());
    if (!pElement)
        return false;
    // Topics, notes and e-mails go on to their windows; of the other items
    // only a caption holds words to check.
    const NODETYPE type = pElement->GetNodeType();
    return type == NT_TOPIC || type == NT_NOTE || type == NT_EMAIL || type == NT_EMAIL_11 ||
           !pElement->GetCaption().empty();
}

bool CMainFrame::RouteClipboardCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (id != ID_EDIT_CUT && id != ID_EDIT_COPY && id != ID_EDIT_PASTE && id != ID_EDIT_SELECT_ALL)
        return false;
    const bool update = code == CN_UPDATE_COMMAND_UI && extra;
    const bool run = code == CN_COMMAND && !info;
    auto enable = [&](bool on) {
        if (update)
            static_cast<CCmdUI*>(extra)->Enable(on ? TRUE : FALSE);
    };
    QWidget* focus = FocusedWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    // The Selector's rows, or its caption editor's text: an item window
    // showing the current item must not take them meanwhile.
    QWidget* face = uiqt::GetWidget(m_wndSelector);
    const bool inTree = face && focus && (focus == face || face->isAncestorOf(focus));
    if (inTree && !line) {
        CSelectorWnd& selector = m_wndSelector;
        const bool cut = id == ID_EDIT_CUT;
        if (id == ID_EDIT_SELECT_ALL) {
            enable(selector.CanSelectAll());
            if (run && selector.CanSelectAll())
                selector.OnSelectAll();
        } else if (id == ID_EDIT_PASTE) {
            enable(selector.CanPaste(CSelectorWnd::kCmdPaste));
            if (run && selector.CanPaste(CSelectorWnd::kCmdPaste))
                selector.Paste(CSelectorWnd::kCmdPaste);
        } else {
            enable(selector.CanCopyCut(cut));
            if (run && selector.CanCopyCut(cut))
                selector.OnCopyCut(cut);
        }
        return true;
    }
    if (!inTree && m_pPane && m_pPane->GetFrame().GetSafeHwnd() && m_pPane->GetFrame().OnCmdMsg(id, code, extra, info))
        return true;
    if (line) {
        const bool writable = !line->isReadOnly() && line->echoMode() == QLineEdit::Normal;
        switch (id) {
        case ID_EDIT_CUT:
            enable(writable && line->hasSelectedText());
            if (run && writable)
                line->cut();
            break;
        case ID_EDIT_COPY:
            enable(line->echoMode() == QLineEdit::Normal && line->hasSelectedText());
            if (run && line->echoMode() == QLineEdit::Normal)
                line->copy();
            break;
        case ID_EDIT_PASTE:
            enable(!line->isReadOnly());
            if (run && !line->isReadOnly())
                line->paste();
            break;
        default:
            enable(!line->text().isEmpty());
            if (run)
                line->selectAll();
            break;
        }
        return true;
    }
    enable(false);
    return true;
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Undo and Redo stay the line's: it knows what was typed.
    if (id != ID_EDIT_UNDO && id != ID_EDIT_REDO && SelectorEditorHasFocus() &&
        m_wndSelector.OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (RouteClipboardCommand(id, code, extra, info))
        return TRUE;
    // The spelling of the focused Selector's caption comes first; the
    // Selector hands a topic, note or e-mail on to its window.
    if (id == ID_EDIT_SPELLING && SelectorTakesSpelling()) {
        CSelectorWnd& selector = m_wndSelector;
        if (code == CN_UPDATE_COMMAND_UI && extra) {
            static_cast<CCmdUI*>(extra)->Enable(selector.CanSpellcheck() ? TRUE : FALSE);
            return TRUE;
        }
        if (code == CN_COMMAND && !info && selector.CanSpellcheck() && selector.OnSpellcheck())
            return TRUE;
    }
    // Undo and Redo: the focused caption editor's own; the note being typed
    // in takes them on its route (its window first); else the items'.
    if (id == ID_EDIT_UNDO || id == ID_EDIT_REDO) {
        QWidget* focus = FocusedWidget();
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            const bool redo = id == ID_EDIT_REDO;
            if (code == CN_UPDATE_COMMAND_UI && extra) {
                static_cast<CCmdUI*>(extra)->Enable(
                    !line->isReadOnly() && (redo ? line->isRedoAvailable() : line->isUndoAvailable()) ? TRUE : FALSE);
                return TRUE;
            }
            if (code == CN_COMMAND && !info)
                redo ? line->redo() : line->undo();
            return TRUE;
        }
        if (!HasOwnUndo(focus))
            return CWnd::OnCmdMsg(id, code, extra, info);
        // A text control no window answers for has nothing to undo here.
        if (m_pPane && m_pPane->GetFrame().GetSafeHwnd() && m_pPane->GetFrame().OnCmdMsg(id, code, extra, info))
            return TRUE;
        if (code == CN_UPDATE_COMMAND_UI && extra)
            static_cast<CCmdUI*>(extra)->Enable(FALSE);
        return TRUE;
    }
    // The active item window first, then the frame, then the current item's.
    if (m_pPane && m_pPane->GetFrame().GetSafeHwnd() && m_pPane->GetFrame().OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (CFrameWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (m_pItemCommands->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (m_pFormItemCommands->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (m_pMailMenu->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (m_pDataFileMenu->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (m_pDesktopTools->OnCmdMsg(id, code, extra, info))
        return TRUE;
    return m_pSelectorCommands->OnCmdMsg(id, code, extra, info);
}

// ---- The frame interface ---------------------------------------------------------------

void CMainFrame::SetStatusText(const std::string& text, int)
{
    m_wndStatusBar.SetPaneText(0, text);
}

void CMainFrame::StartProgress(UINT range, int)
{
    auto* bar = qobject_cast<QStatusBar*>(uiqt::GetWidget(m_wndStatusBar));
    if (!bar)
        return;
    if (!m_pProgress) {
        m_pProgress = new QProgressBar(bar);
        m_pProgress->setObjectName(QStringLiteral("qbxProgress"));
        m_pProgress->setMaximumWidth(200);
        bar->addPermanentWidget(m_pProgress);
    }
    m_pProgress->setRange(0, static_cast<int>(range));
    m_pProgress->setValue(0);
    m_pProgress->show();
}

void CMainFrame::EndProgress(int)
{
    if (m_pProgress)
        m_pProgress->hide();
}

void CMainFrame::StepProgress(int)
{
    if (m_pProgress && m_pProgress->value() < m_pProgress->maximum())
        m_pProgress->setValue(m_pProgress->value() + 1);
}

void CMainFrame::BeginWaitCursor()
{
    if (m_nWaitCursors++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainFrame::RestoreWaitCursor()
{
    if (m_nWaitCursors > 0)
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
}

void CMainFrame::EndWaitCursor()
{
    if (m_nWaitCursors > 0 && --m_nWaitCursors == 0)
        QGuiApplication::restoreOverrideCursor();
}

CTextEditorWindowsManager* CMainFrame::GetEditorWindowsManager()
{
    return m_pPane ? &m_pPane->GetEditorPool() : nullptr;
}

CQBX* CMainFrame::GetDocument()
{
    CDataFileDocument* file = m_app.GetDataFile();
    return file ? &file->GetDocument() : nullptr;
}

bool CMainFrame::GetCommandTarget(std::string& text, int& number)
{
    if (!m_pMailDesk || !m_pMailDesk->GetMailer())
        return false;
    text = "E-Mail";
    number = 0;
    return true;
}

bool CMainFrame::SelectNode(const CQBXID& id)
{
    return m_pSelectorHost && m_wndSelector.MakeCurrent(id, true) >= 0;
}

bool CMainFrame::CreateItemOfKind(int kind)
{
    CDataFileDocument* file = m_app.GetDataFile();
    if (!file || (kind != NT_DELIVERY && kind != NT_GROUP_DELIVERY))
        return false;
    CQBX& doc = file->GetDocument();
    CElement* root = file->GetFileItem();
    if (doc.IsReadOnlyMode() || !root || root->GetReadOnly())
        return false;
    auto* item = dynamic_cast<CElement*>(doc.CreateNode(static_cast<NODETYPE>(kind), true));
    if (!item)
        return false;
    item->SetCaption(kind == NT_DELIVERY ? "New Delivery" : "New Group Delivery");
    if (!root->InsertNode(root->GetChildrenCount(0), item, 0)) {
        doc.DiscardNewNode(item);
        return false;
    }
    return SelectNode(item->GetID());
}

void CMainFrame::SetLoadingItemText(const char* idText)
{
    m_strLoading = idText ? idText : "";
}

HMENU CMainFrame::GetMenuForResource(UINT id)
{
    auto found = m_menus.find(id);
    if (found != m_menus.end())
        return found->second;
    HMENU menu = LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
    if (menu)
        m_menus[id] = menu;
    return menu;
}

void CMainFrame::ShowNode(CNode* pNode)
{
    if (m_pCalendarDesk)
        m_pCalendarDesk->ShowNode(pNode);
}

void CMainFrame::SetTrayIcon(int, int, int, UINT periodMs, TrayIconCallback callback, LONG* pCounter,
                             const std::string& tip)
{
    if (m_pCalendarDesk)
        m_pCalendarDesk->SetTrayIcon(periodMs, callback, pCounter, tip);
}

// ---- The libraries' messages -------------------------------------------------------------

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A command from an item window's menu names the window: its item
    // answers, also in a pin-up bar whose item is not the Selector's.
    if (message == WM_COMMAND && lParam)
        if (auto* source = dynamic_cast<CElementWnd*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)))) {
            CNode* const outer = m_pCommandItem;
            m_pCommandItem = source->GetNode();
            result = WindowProc(message, wParam, 0);
            m_pCommandItem = outer;
            return result;
        }
    // The font boxes' choices go to the active item window.
    if (message == WM_COMMAND && lParam && m_pFormatBar && m_pFormatBar->OnBoxCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam)))
        return 0;
    if (m_pCalendarDesk && m_pCalendarDesk->OnMessage(message, wParam, lParam, result))
        return result;
    if (m_pMailDesk && m_pMailDesk->OnMessage(message, wParam, lParam, result))
        return result;
    if (OnLibraryMessage(message, wParam, lParam, result))
        return result;
    if (m_pDesktopTools && m_pDesktopTools->OnFrameMessage(message, wParam, lParam))
        return 0;
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

bool CMainFrame::OnLibraryMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (message < 0xC000)
        return false;
    if (message == WM_QBX_AUTO_SAVE_FILE_ACCESS_ERROR) {
        // A save the user did not ask for could not reach its file: he
        // hears of it without being stopped (wParam the failures in a row).
        if (lParam && m_pDesktopTools)
            m_pDesktopTools->Warn(reinterpret_cast<const char*>(lParam), kWarningError);
        return true;
    }
    if (message == WM_QBX_MESSAGE_INFO) {
        // The copy is ours, whatever happens to the text.
        std::unique_ptr<std::string> text = TakeMessageInfoText(wParam);
        if (text)
            MessageInfo(*text);
        return true;
    }
    if (message == WM_QBX_MAKE_CURRENTNODE) {
        // A posted item may have gone since: only an item of the open file
        // now is used.
        const auto* node = reinterpret_cast<const CNode*>(wParam);
        if (!node || !IsLiveItem(node)) {
            _brtrace_("quillbox: WM_QBX_MAKE_CURRENTNODE for an item that is gone\n");
            return true;
        }
        if (m_pPane && m_pPane->IsOutdatedActivation(node))
            return true;
        if (m_pSelectorHost)
            m_wndSelector.MakeCurrent(node->GetID(), true);
        return true;
    }
    if (message == WM_QBX_SHOW_DB_COLUMN_PROPERTIES) {
        // A grid's column: its field's properties, the grid waiting.
        auto* node = reinterpret_cast<CNode*>(wParam);
        if (node && IsLiveItem(node))
            if (auto* field = dynamic_cast<CDBField*>(node))
                CItemCommands::ShowProperties(*field);
        return true;
    }
    if (message == WM_QBX_DELETE_NODES) {
        // An item window's records or fields (or its database) go, asked
        // first, in one undo step; items gone since are left out.
        result = DeleteWindowNodes(reinterpret_cast<CNodeVector*>(wParam)) ? 1 : 0;
        return true;
    }
    if (message == WM_QBX_SAVE_NODE) {
        // An item window's changed item goes into its data file in place;
        // the window tells the user when the answer is 0.
        auto* node = reinterpret_cast<CNode*>(wParam);
        if (!node || !IsLiveItem(node) || !node->GetQBX()) {
            _brtrace_("quillbox: WM_QBX_SAVE_NODE for an item that is gone\n");
            return true;
        }
        // Inside one step over many items (a paste, a drop) the file is
        // committed and its tree written once the step is over, not once an
        // item: the whole file each time made a paste of thousands of items
        // take hours.
        const CUndoManager& undo = node->GetQBX()->GetUndoManager();
        if (undo.GetStartCount() > (undo.IsEditing() ? 1 : 0)) {
            result = node->GetQBX()->GetSaveLoadManager().SaveNode(node, CSaveLoadManager::Commit::Later) ? 1 : 0;
            SaveTreeLater();
            return true;
        }
        CSaveLoadManager& files = node->GetQBX()->GetSaveLoadManager();
        result = files.SaveNode(node) ? 1 : 0;
        // A file that cannot be reached any more says so (as a warning, by
        // WM_QBX_AUTO_SAVE_FILE_ACCESS_ERROR): the user did not ask for
        // this save and would not learn otherwise that it was not made.
        if (!result) {
            if (const std::shared_ptr<CSaveLoad> file = files.GetSaveLoad(node, true))
                file->CheckAccessToFile();
            return true;
        }
        // The tree keeps what the item's record says of its text (its
        // plain copy, whether it has any): without it a crash now would
        // leave a file that opens with the old text.
        std::string error;
        if (m_app.IsDataFileModified() && !m_app.SaveDataFile(error)) {
            _brtrace_("quillbox: saving the tree after an item failed: %s\n", error.c_str());
            result = 0;
        }
        return true;
    }
    // Rich text put together for the item kinds and the clipboard.
    if (qbxhost::AnswerRTFRequest(message, wParam, result))
        return true;
    if (message == WM_QBX_GET_AS_DATA_SOURCE) {
        // An OLE object for the clipboard: its storage goes on the data source.
        const auto* request = reinterpret_cast<const CGetAsDataSourceRequest*>(wParam);
        result = request && COleNode::PutOnDataSource(*request) ? 1 : 0;
        return true;
    }
    if (message == WM_QBX_FIND_IN_ELEMENT_CAPTION || message == WM_QBX_FIND_IN_ELEMENT_VIEW) {
        auto* find = reinterpret_cast<CSearchFind*>(lParam);
        if (find)
            find->m_bFound = ShowFindHit(reinterpret_cast<CElement*>(wParam), *find,
                                         message == WM_QBX_FIND_IN_ELEMENT_CAPTION);
        return true;
    }
    if (message == WM_QBX_CONVERT_WD) {
        // A file of the previous generation to be inserted (Import into
        // This File...): converted in the private temporary folder.
        auto* request = reinterpret_cast<CConvertWDRequest*>(wParam);
        result = request && qbxhost::ConvertOlderFile(*request) ? 1 : 0;
        return true;
    }
    if (message == WM_QBX_REQUEST_PASSWORD) {
        // An encrypted data file opens: its password, asked (or the one
        // Encrypt was just given).
        auto* answer = reinterpret_cast<std::string*>(wParam);
        auto* given = reinterpret_cast<bool*>(lParam);
        if (answer && given)
            *given = m_pDataFileMenu->AnswerPasswordRequest(*answer);
        return true;
    }
    if (message == WM_QBX_INSUFFICIENT_MEMORY) {
        MessageStop("There is not enough memory to go on. Save your work and close other programs.");
        return true;
    }
    if (const char* name = NameOfMessage(message)) {
        _brtrace_("quillbox: %s not handled yet (%#lx, %#lx)\n", name, static_cast<unsigned long>(wParam),
                  static_cast<unsigned long>(lParam));
        return true;
    }
    return false;
}

bool CMainFrame::ShowFindHit(CElement* item, CSearchFind& find, bool caption)
{
    if (!item || !IsLiveItem(item) || !m_pSelectorHost)
        return false;
    m_wndSelector.MakeCurrent(item->GetID(), true);
    if (caption) {
        // A replace that asks: Yes replaces every occurrence in the caption,
        // No goes on to the item's text.
        const std::int32_t mode = find.m_nReplaceMode;
        if ((mode == 1 || mode == 3 || mode == 4) && find.m_nReplaceStatus == CSearchFind::kReplaceAsking) {
            if (YesNoEscMessageQuestion("Replace \"" + find.GetSearchSubKey().m_sKey + "\" in the caption \"" +
                                        item->GetCaption() + "\"?") == 1)
                find.m_nReplaceStatus = CSearchFind::kReplaceEverywhere;
            return false;
        }
        return true;
    }
    // The item's window searches its own text, and selects the hit there.
    CElementWnd* window = m_pPane ? m_pPane->GetFrame().GetElementWnd(*item) : nullptr;
    return window && window->Find(find);
}

bool CMainFrame::DeleteWindowNodes(const CNodeVector* nodes)
{
    CDataFileDocument* file = m_app.GetDataFile();
    if (!nodes || !file)
        return false;
    CNodeVector live;
    for (CNode* node : *nodes) {
        if (node && node->GetParent() && IsLiveItem(node))
            live.push_back(node);
    }
    if (live.empty())
        return false;
    const auto* one = live.size() == 1 ? dynamic_cast<const CElement*>(live.front()) : nullptr;
    const std::string question = one ? "Delete \"" + one->GetCaption() + "\"?"
                                     : "Delete these " + std::to_string(live.size()) + " items?";
    if (YesNoEscMessageQuestion(question, 1) != 1)
        return false;
    // The window being typed in keeps its text and ends its step first.
    if (m_pPane)
        m_pPane->LeaveEditMode();
    // A record or a field has no life outside its table (its values stay
    // in the table's fields): it is deleted, not put in the recycle bin.
    const bool rows = std::all_of(live.begin(), live.end(), [](const CNode* node) {
        return node->IsDBField() || node->GetNodeType() == NT_DB_RECORD;
    });
    return file->GetDocument().DeleteNodes(&live, false, rows, Undo::UA_DELETE, true);
}

std::vector<CNode*> CMainFrame::GetChosenItems() const
{
    std::vector<CNode*> items;
    CDataFileDocument* file = m_app.GetDataFile();
    if (!m_pSelectorHost || !file)
        return items;
    CNodeIDArray ids;
    m_wndSelector.GetSelectedIDs(ids);
    for (const CQBXID& id : ids)
        if (CNode* node = file->GetDocument().GetNodeByID(id, true, true); node && IsLiveItem(node))
            items.push_back(node);
    if (items.empty())
        if (CNode* current = m_wndSelector.GetCurrentNode(); current && IsLiveItem(current))
            items.push_back(current);
    return items;
}

std::vector<CNode*> CMainFrame::GetCommandItems() const
{
    if (m_pCommandItem && IsLiveItem(m_pCommandItem))
        return {m_pCommandItem};
    return GetChosenItems();
}

bool CMainFrame::IsLiveItem(const CNode* node) const
{
    CDataFileDocument* file = m_app.GetDataFile();
    return file && Contains(*file->GetFileItem(), node, 0);
}

}  // namespace quillbox
