// The file, colour and font dialogs on Qt's own dialogs (not the desktop's,
// so that they look and behave the same everywhere and tests can work them).
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtdialogs_p.h"
#include "platform/uiqt/qtface_p.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace uiqt {
namespace {

// "Text files (*.txt)" with "*.txt;*.log" as Qt's "Text files (*.txt) (*.txt *.log)".
QString QtFilter(const std::pair<std::string, std::string>& filter)
{
    // Semicolons become spaces and simplified() folds doubled ones, so "*.txt; *.log" ends as
    // "*.txt *.log", the form Qt separates patterns by.
    QString patterns = ToQString(filter.second);
    patterns.replace(';', ' ');
    patterns = patterns.simplified();
    const QString description = ToQString(filter.first).trimmed();
    // Windows' descriptions often name their patterns already, as Qt reads
    // them ("Data files (*.wd3)"): not twice.
    if (description.endsWith(QStringLiteral("(") + patterns + QStringLiteral(")")))
        return description;
    return description + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// A folder the file system has: '\' as '/'; a drive or network path, which
// cannot be resolved here, gives none.
QString ReachableFolder(const std::string& folder)
{
    // The slashes are turned first so that the tests below see one form: "C:\Data" stops at the
    // colon test, and "\\server\share" has become "//server/share" for the next one. An empty
    // result tells the caller to choose a folder itself.
    QString path = ToQString(folder);
    path.replace('\\', '/');
    if (path.size() >= 2 && path[1] == ':')
        return QString();
    if (path.startsWith("//"))
        return QString();
    return QFileInfo(path).isDir() ? path : QString();
}

// Qt's own file dialog with the program's additions: the folder line below
// its controls, and the hooks told of the folder, the typed name and OK. The
// list and the name box are the dialog's own widgets, found by their names.
class CHookedFileDialog : public QFileDialog, public ui::IFileDialogView {
public:
    // The hooks are borrowed and must outlive the dialog. Without them the constructor stops
    // early, so there is no folder line, no extra button and no signal connection.
    CHookedFileDialog(QWidget* owner, const QString& title, ui::IFileDialogHooks* hooks,
                      const QString& extraButton = QString())
        : QFileDialog(owner, title), m_hooks(hooks)
    {
        // This has to come before the lookups below: the list and the name box are child widgets
        // only in Qt's own dialog, not in a native one.
        setOption(QFileDialog::DontUseNativeDialog, true);
        if (!m_hooks)
            return;
        m_list = findChild<QListView*>(QStringLiteral("listView"));
        m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        m_folderLine = new QLabel(this);
        m_folderLine->setObjectName(QStringLiteral("qbxFolderLine"));
        // Plain text keeps Qt from reading a folder name with '<' or '&' in it as markup.
        m_folderLine->setTextFormat(Qt::PlainText);
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_folderLine, grid->rowCount(), 0, 1, grid->columnCount());
        if (!extraButton.isEmpty()) {
            auto* button = new QPushButton(extraButton, this);
            button->setObjectName(QStringLiteral("qbxExtraButton"));
            connect(button, &QPushButton::clicked, this, [this] {
                // done() closes the dialog without passing through accept(), so neither
                // OnOkPressed nor OnFileOk is asked. The result is Accepted as for OK, and only
                // this flag tells the two apart.
                m_bExtraPressed = true;
                done(QDialog::Accepted);
            });
            // The folder line has already added a row to the grid, so rowCount() now names the row
            // below it, and the button lands there in the last column.
            if (auto* grid = qobject_cast<QGridLayout*>(layout()))
                grid->addWidget(button, grid->rowCount(), grid->columnCount() - 1);
        }
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            // While the caller is still setting the folder and file name, m_ready is false and the
            // hooks hear nothing of it.
            if (m_ready)
                m_hooks->OnFolderChange(*this, FromQString(QDir::toNativeSeparators(folder)));
        });
        if (m_name) {
            connect(m_name, &QLineEdit::textChanged, this, [this] {
                if (m_ready)
                    m_hooks->OnNameChange(*this);
            });
        }
    }

    // Shown: the hooks start, and may cancel.
    void Start()
    {
        if (!m_hooks)
            return;
        // Set before OnInitDone, so that changes the hook makes to the name or folder in that call
        // are reported like later ones.
        m_ready = true;
        if (!m_hooks->OnInitDone(*this)) {
            // Lowered again before the dialog closes, so a hook that has cancelled gets no more
            // calls from the signals or accept().
            m_ready = false;
            reject();
            return;
        }
        // The starting folder was set while the hooks were silent, so they are told of it once
        // here.
        m_hooks->OnFolderChange(*this, FromQString(QDir::toNativeSeparators(directory().absolutePath())));
    }

    // Runs the hooks before Qt's own handling. Returning without calling the base keeps the dialog
    // open; the base may also keep it open, for instance when the typed file must exist and does
    // not, so a hook's consent does not mean the dialog closes.
    void accept() override
    {
        if (m_ready) {
            m_hooks->OnOkPressed(*this);
            // Read only after OnOkPressed, so a name that the hook has just rewritten is the one
            // checked. In a multiple selection only the first file goes to OnFileOk.
            QStringList files = selectedFiles();
            if (!files.isEmpty() && !m_hooks->OnFileOk(*this, FromQString(QDir::cleanPath(files.front()))))
                return;
        }
        QFileDialog::accept();
    }

    // The two pointers are null when there are no hooks or the dialog has no widget of that name,
    // so the list methods ask this first.
    bool HasControls() const override { return m_list && m_name && m_list->model(); }
    std::vector<std::string> GetListedNames() const override
    {
        std::vector<std::string> names;
        if (!HasControls())
            return names;
        const QAbstractItemModel* model = m_list->model();
        const QModelIndex root = m_list->rootIndex();
        // Rows are counted under the list's root index, which is the folder on show.
        // GetSelectedItems and Item() use the same numbering, so a position in this vector can be
        // passed to SelectItem as long as the list has not changed.
        for (int row = 0; row < model->rowCount(root); ++row)
            names.push_back(FromQString(model->index(row, 0, root).data().toString()));
        return names;
    }
    std::vector<int> GetSelectedItems() const override
    {
        std::vector<int> items;
        if (!HasControls() || !m_list->selectionModel())
            return items;
        // selectedRows() counts only rows selected in all their columns, which is why SelectItem
        // and DeselectItem pass the Rows flag.
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
            items.push_back(index.row());
        // The selection model keeps its own order, not that of the list, so the rows are sorted
        // from top to bottom.
        std::sort(items.begin(), items.end());
        return items;
    }
    void SelectItem(int item) override
    {
        // Replaces the whole selection instead of adding to it. An item that is not in the list
        // gives an invalid index and changes nothing.
        if (QModelIndex index = Item(item); index.isValid())
            m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void DeselectItem(int item) override
    {
        if (QModelIndex index = Item(item); index.isValid())
            m_list->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    void EnsureVisible(int item) override
    {
        if (QModelIndex index = Item(item); index.isValid())
            m_list->scrollTo(index);
    }
    std::string GetNameText() const override { return m_name ? FromQString(m_name->text()) : std::string(); }
    void SetNameText(const std::string& text) override
    {
        if (m_name)
            m_name->setText(ToQString(text));
    }
    void FocusName() override
    {
        m_name->selectAll();
        m_name->setFocus();
    }
    void SetFolderLine(const std::string& text) override { m_folderLine->setText(ToQString(text)); }
    void SetOkText(const std::string& text) override { setLabelText(QFileDialog::Accept, ToQString(text)); }
    bool WasExtraPressed() const { return m_bExtraPressed; }

private:
    QModelIndex Item(int item) const
    {
        // The selection model is checked here too, so a valid index also tells SelectItem and
        // DeselectItem that they may use it.
        if (!HasControls() || !m_list->selectionModel())
            return QModelIndex();
        return m_list->model()->index(item, 0, m_list->rootIndex());
    }

    // Borrowed; null makes this a plain file dialog.
    ui::IFileDialogHooks* m_hooks;
    // True from Start() on, unless OnInitDone refuses. It gates each hook call made by the signals
    // and by accept().
    bool m_ready = false;
    // These widgets belong to Qt's dialog; QPointer turns null if one of them is deleted.
    QPointer<QListView> m_list;
    QPointer<QLineEdit> m_name;
    QLabel* m_folderLine = nullptr;
    bool m_bExtraPressed = false;
};

}  // namespace

std::optional<ui::FileDialogAnswer> CQtFileDialog::QueryFile(const ui::FileDialogRequest& request)
{
    std::optional<ui::FileDialogAnswer> answer;
    // The lambda fills answer and reads request by reference, so this relies on RunOnGuiThread
    // returning only after the lambda has run. An early return inside it leaves answer empty,
    // which is how a cancelled dialog is reported.
    RunOnGuiThread([&] {
        CHookedFileDialog dialog(OwnerWidget(request.owner), ToQString(request.title), request.hooks,
                                 ToQString(request.extraButton));
        dialog.setObjectName(QStringLiteral("qbxFileDialog"));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (request.save) {
            dialog.setFileMode(QFileDialog::AnyFile);
            // The two flags have opposite senses: Qt asks about overwriting unless told not to,
            // while the request has to ask for the prompt.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
        } else if (request.flags & OFN_ALLOWMULTISELECT) {
            dialog.setFileMode(QFileDialog::ExistingFiles);
        } else {
            // Without OFN_FILEMUSTEXIST, AnyFile lets the user open a name that has no file yet.
            dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        QStringList filters;
        for (const auto& filter : request.filters)
            filters << QtFilter(filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // The request counts filters from 1, so 2 picks filters[1]. Zero, a negative number or
            // one past the end falls back to the first filter.
            int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
            dialog.selectNameFilter(filters[index - 1]);
        }
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(ToQString(request.defaultExtension));
        QString name = ToQString(request.fileName);
        name.replace('\\', '/');
        QString folder = ReachableFolder(request.initialFolder);
        // A full path in the file name overrides the initial folder: "/data/a.txt" opens /data
        // with "a.txt" in the name box. If that folder does not exist, the home folder is used and
        // not the request's initial one.
        if (QFileInfo(name).isAbsolute()) {
            folder = ReachableFolder(FromQString(QFileInfo(name).path()));
            name = QFileInfo(name).fileName();
        }
        // The folder comes before selectFile(), which looks up a bare name in the dialog's current
        // folder.
        dialog.setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
        if (!name.isEmpty())
            dialog.selectFile(name);
        // A zero timer fires once exec() runs its event loop, so Start() finds the dialog already
        // open and its reject() can end that loop. With the dialog as context, the call is dropped
        // if the dialog goes first.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.Start(); });
        const int result = dialog.exec();
        if (result == QDialog::Accepted && dialog.WasExtraPressed()) {
            // The extra button's answer carries no paths, even if files were selected.
            answer = ui::FileDialogAnswer();
            answer->extraButton = true;
            return;
        }
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        ui::FileDialogAnswer made;
        for (const QString& file : dialog.selectedFiles())
            made.paths.push_back(FromQString(QDir::cleanPath(file)));
        // Back to counting from 1: the second filter is found at 1 and gives 2. A filter that is
        // not found gives -1 + 1 = 0, which the next test raises to 1; that also covers a request
        // without filters.
        made.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (made.filterIndex < 1)
            made.filterIndex = 1;
        answer = made;
    });
    return answer;
}

bool CQtColorDialog::ChooseColor(HWND owner, COLORREF& color, DWORD)
{
    bool chosen = false;
    RunOnGuiThread([&] {
        // A cancelled dialog returns an invalid colour, and the caller's colour is then left as it
        // was.
        QColor picked = QColorDialog::getColor(ToQColor(color), OwnerWidget(owner), QString(),
                                               QColorDialog::DontUseNativeDialog);
        if (picked.isValid()) {
            color = FromQColor(picked);
            chosen = true;
        }
    });
    return chosen;
}

QFont FontOfLogFont(const LOGFONTA& font)
{
    QFont made;
    std::string face = GetLogFontFaceName(font);
    if (!face.empty())
        made.setFamily(ToQString(face));
    // Win32 uses the sign to tell character height from cell height; here both are taken as the
    // pixel size, so -16 and 16 give the same font. Zero keeps Qt's default size.
    if (font.lfHeight != 0)
        made.setPixelSize(static_cast<int>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight));
    // Zero means no preference in Win32 and keeps Qt's normal weight. Other weights are held
    // within 100 to 900, so 1000 becomes 900.
    if (font.lfWeight > 0)
        made.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(font.lfWeight, 100, 900)));
    made.setItalic(font.lfItalic != 0);
    made.setUnderline(font.lfUnderline != 0);
    made.setStrikeOut(font.lfStrikeOut != 0);
    return made;
}

// Writes only the fields set below; the others in out, such as the character set, keep the
// caller's values.
void LogFontOfFont(const QFont& font, LOGFONTA& out)
{
    SetLogFontFaceName(out, FromQString(font.family()));
    // pixelSize() is -1 for a font whose size was set in points, so points are converted at 72 to
    // the inch and rounded. With 96 pixels per inch, 10 points would be 13.33, plus 0.5 cut to 13.
    int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                      : static_cast<int>(font.pointSizeF() * kScreenPixelsPerInch / 72.0 + 0.5);
    // Negative marks a character height, and FontOfLogFont reads it back as the same pixel size.
    out.lfHeight = -pixels;
    out.lfWidth = 0;
    out.lfWeight = static_cast<LONG>(font.weight());
    out.lfItalic = font.italic() ? 1 : 0;
    out.lfUnderline = font.underline() ? 1 : 0;
    out.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

// The font is overwritten only on OK; the colour is neither shown nor changed.
bool CQtFontDialog::ChooseFont(HWND owner, LOGFONTA& font, COLORREF&, DWORD)
{
    bool chosen = false;
    RunOnGuiThread([&] {
        bool ok = false;
        QFont picked = QFontDialog::getFont(&ok, FontOfLogFont(font), OwnerWidget(owner), QString(),
                                            QFontDialog::DontUseNativeDialog);
        if (ok) {
            LogFontOfFont(picked, font);
            chosen = true;
        }
    });
    return chosen;
}

std::optional<ui::PrintSetupAnswer> CQtPrintSetupDialog::QueryPrinter(const ui::PrintSetupRequest& request)
{
    std::optional<ui::PrintSetupAnswer> answer;
    RunOnGuiThread([&] {
        QDialog dialog(OwnerWidget(request.owner));
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        auto* printer = new QComboBox(&dialog);
        printer->setObjectName(QStringLiteral("qbxPrinter"));
        // One entry is added per printer, in the order of the request, so the row chosen below is
        // also the printer's index there. An entry can read "office (Some Model), default".
        for (const ui::PrintSetupPrinter& each : request.printers) {
            QString text = ToQString(each.queue);
            if (!each.makeAndModel.empty())
                text += QStringLiteral(" (") + ToQString(each.makeAndModel) + QStringLiteral(")");
            if (each.isDefault)
                text += QStringLiteral(", default");
            printer->addItem(text);
        }
        printer->setCurrentIndex(request.current);
        auto* paper = new QComboBox(&dialog);
        paper->setObjectName(QStringLiteral("qbxPaper"));
        // A sheet given by its size stays as it is unless another is chosen.
        paper->addItem(QStringLiteral("As set"), 0);
        for (const ui::PaperChoice& choice : ui::PaperChoices())
            paper->addItem(QString::fromLatin1(choice.name), static_cast<int>(choice.paperSize));
        // findData() gives -1 for a size that is not among the choices and 0 for "As set"; both
        // select the first row.
        const int at = paper->findData(static_cast<int>(request.paperSize));
        paper->setCurrentIndex(at > 0 ? at : 0);
        // Radio buttons with the same parent exclude each other, so checking one is enough. An
        // orientation other than landscape counts as portrait.
        auto* portrait = new QRadioButton(QStringLiteral("P&ortrait"), &dialog);
        portrait->setObjectName(QStringLiteral("qbxPortrait"));
        auto* landscape = new QRadioButton(QStringLiteral("L&andscape"), &dialog);
        landscape->setObjectName(QStringLiteral("qbxLandscape"));
        (request.orientation == DMORIENT_LANDSCAPE ? landscape : portrait)->setChecked(true);
        // Made without a parent; the form takes ownership when the row is added.
        auto* orientation = new QHBoxLayout;
        orientation->addWidget(portrait);
        orientation->addWidget(landscape);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto* form = new QFormLayout(&dialog);
        form->addRow(QStringLiteral("&Printer:"), printer);
        form->addRow(QStringLiteral("Pap&er:"), paper);
        form->addRow(QStringLiteral("Orientation:"), orientation);
        form->addRow(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return;
        ui::PrintSetupAnswer chosen;
        // With no printers to list, this is -1.
        chosen.printer = printer->currentIndex();
        // Leaving "As set" chosen answers 0, so the caller can tell that no listed size was
        // picked.
        chosen.paperSize = static_cast<short>(paper->currentData().toInt());
        chosen.orientation = landscape->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        answer = chosen;
    });
    return answer;
}

}  // namespace uiqt
