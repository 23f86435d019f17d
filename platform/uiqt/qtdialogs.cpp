// The file, colour and font dialogs on Qt's own dialogs (not the desktop's,
// so that they look and behave the same everywhere and tests can work them).
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtdialogs_p.h"
#include "platform/uiqt/qtface_p.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

namespace uiqt {
namespace {

// "Text files (*.txt)" with "*.txt;*.log" as Qt's "Text files (*.txt) (*.txt *.log)".
QString QtFilter(const std::pair<std::string, std::string>& filter)
{
    QString patterns = ToQString(filter.second);
    patterns.replace(';', ' ');
    return ToQString(filter.first) + QStringLiteral(" (") + patterns.simplified() + QStringLiteral(")");
}

// A folder the file system has: '\' as '/'; a drive or network path, which
// cannot be resolved here, gives none.
QString ReachableFolder(const std::string& folder)
{
    QString path = ToQString(folder);
    path.replace('\\', '/');
    if (path.size() >= 2 && path[1] == ':')
        return QString();
    if (path.startsWith("//"))
        return QString();
    return QFileInfo(path).isDir() ? path : QString();
}

}  // namespace

std::optional<ui::FileDialogAnswer> CQtFileDialog::QueryFile(const ui::FileDialogRequest& request)
{
    std::optional<ui::FileDialogAnswer> answer;
    RunOnGuiThread([&] {
        QFileDialog dialog(OwnerWidget(request.owner), ToQString(request.title));
        dialog.setObjectName(QStringLiteral("qbxFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (request.save) {
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
        } else if (request.flags & OFN_ALLOWMULTISELECT) {
            dialog.setFileMode(QFileDialog::ExistingFiles);
        } else {
            dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        QStringList filters;
        for (const auto& filter : request.filters)
            filters << QtFilter(filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
            dialog.selectNameFilter(filters[index - 1]);
        }
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(ToQString(request.defaultExtension));
        QString name = ToQString(request.fileName);
        name.replace('\\', '/');
        QString folder = ReachableFolder(request.initialFolder);
        if (QFileInfo(name).isAbsolute()) {
            folder = ReachableFolder(FromQString(QFileInfo(name).path()));
            name = QFileInfo(name).fileName();
        }
        dialog.setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
        if (!name.isEmpty())
            dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        ui::FileDialogAnswer made;
        for (const QString& file : dialog.selectedFiles())
            made.paths.push_back(FromQString(QDir::cleanPath(file)));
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
    if (font.lfHeight != 0)
        made.setPixelSize(static_cast<int>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight));
    if (font.lfWeight > 0)
        made.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(font.lfWeight, 100, 900)));
    made.setItalic(font.lfItalic != 0);
    made.setUnderline(font.lfUnderline != 0);
    made.setStrikeOut(font.lfStrikeOut != 0);
    return made;
}

void LogFontOfFont(const QFont& font, LOGFONTA& out)
{
    SetLogFontFaceName(out, FromQString(font.family()));
    int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                      : static_cast<int>(font.pointSizeF() * kScreenPixelsPerInch / 72.0 + 0.5);
    out.lfHeight = -pixels;
    out.lfWidth = 0;
    out.lfWeight = static_cast<LONG>(font.weight());
    out.lfItalic = font.italic() ? 1 : 0;
    out.lfUnderline = font.underline() ? 1 : 0;
    out.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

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

}  // namespace uiqt
