// The process's clipboard beside the desktop's, through QClipboard: what the
// program puts there goes out as MIME data rendered only when another
// program asks for a type; another program's data comes in when the
// program next opens its clipboard, its picture in any type Qt reads. A
// drag the program starts offers its data the same way, through QDrag.
#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/mimeformats.h"
#include "platform/uiqt/qtclipboard_p.h"
#include "platform/uiqt/qtdrag.h"
#include "platform/uiqt/qtface_p.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QImage>
#include <QImageReader>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

namespace uiqt {
namespace {

// Our blocks, turned into MIME data the first time a type is asked for.
class CFormatMimeData : public QMimeData {
public:
    explicit CFormatMimeData(ui::FormatBlocks blocks) : m_blocks(std::move(blocks))
    {
        for (const auto& [format, bytes] : m_blocks) {
            QString type = QString::fromStdString(ui::MimeTypeOfFormat(static_cast<CLIPFORMAT>(format)));
            // A picture goes out only when its block reads as one.
            if (format == CF_DIB && ui::BmpFileOfDib(bytes).empty())
                continue;
            if (!type.isEmpty() && !m_types.contains(type))
                m_types << type;
            // Rich text and HTML go out under the word processors' and
            // browsers' types too; only what the block's own entries
            // give is listed (an HTML block whose offsets do not read
            // offers no text/html).
            if (type.endsWith(QStringLiteral("Rich%20Text%20Format")) || type.endsWith(QStringLiteral("HTML%20Format"))) {
                for (const auto& [mime, unused] : ui::MimeFromFormats({{format, bytes}})) {
                    const QString outside = QString::fromStdString(mime);
                    if (!m_types.contains(outside))
                        m_types << outside;
                }
            }
        }
        // Rich text without HTML of its own: browsers and mail programs
        // read HTML, so it goes out as that too (made only when asked for).
        for (const auto& [format, bytes] : m_blocks) {
            if (m_types.contains(QStringLiteral("text/html")))
                break;
            if (QString::fromStdString(ui::MimeTypeOfFormat(static_cast<CLIPFORMAT>(format)))
                    .endsWith(QStringLiteral("Rich%20Text%20Format"))) {
                m_rtfForHtml = bytes.substr(0, bytes.find('\0'));
                m_types << QStringLiteral("text/html");
            }
        }
        if (m_types.contains(QStringLiteral("text/plain;charset=utf-8")))
            m_types << QStringLiteral("text/plain");
        // Most programs take pictures as PNG rather than BMP.
        if (m_types.contains(QStringLiteral("image/bmp")))
            m_types << QStringLiteral("image/png");
    }

    QStringList formats() const override { return m_types; }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (!m_rendered) {
            m_mime = ui::MimeFromFormats(m_blocks);
            m_rendered = true;
        }
        if (type == QStringLiteral("text/html") && !m_rtfForHtml.empty()) {
            ter::CDocument doc;
            if (!ter::ReadRtf(m_rtfForHtml, doc))
                return QVariant();
            const std::string html = ter::WriteHtml(doc);
            return QByteArray(html.data(), static_cast<qsizetype>(html.size()));
        }
        QString wanted = type;
        if (type == QStringLiteral("text/plain"))
            wanted = QStringLiteral("text/plain;charset=utf-8");
        else if (type == QStringLiteral("image/png"))
            wanted = QStringLiteral("image/bmp");
        for (const auto& [mime, bytes] : m_mime) {
            if (QString::fromStdString(mime) != wanted)
                continue;
            QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
            if (type != QStringLiteral("image/png"))
                return data;
            QImage picture = QImage::fromData(data, "BMP");
            QByteArray png;
            QBuffer buffer(&png);
            if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
                return QVariant();
            return png;
        }
        return QVariant();
    }

private:
    ui::FormatBlocks m_blocks;
    QStringList m_types;
    std::string m_rtfForHtml;   // the rich text that text/html is made of, if any
    mutable bool m_rendered = false;
    mutable ui::MimeEntries m_mime;
};

QClipboard* TheClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

CQtClipboard::CQtClipboard()
{
    if (QClipboard* clipboard = TheClipboard()) {
        QObject::connect(clipboard, &QClipboard::dataChanged, &m_receiver, [this, clipboard] {
            if (!dynamic_cast<const CFormatMimeData*>(clipboard->mimeData(QClipboard::Clipboard)))
                m_bForeign = true;
        });
    }
}

void CQtClipboard::Offer(const std::vector<std::pair<UINT, std::string>>& blocks)
{
    RunOnGuiThread([&] {
        if (QClipboard* clipboard = TheClipboard()) {
            clipboard->setMimeData(new CFormatMimeData(blocks), QClipboard::Clipboard);
            m_bForeign = false;
        }
    });
}

std::optional<std::vector<std::pair<UINT, std::string>>> CQtClipboard::TakeForeign()
{
    if (!m_bForeign)
        return std::nullopt;
    std::optional<std::vector<std::pair<UINT, std::string>>> taken;
    RunOnGuiThread([&] {
        QClipboard* clipboard = TheClipboard();
        if (!clipboard)
            return;
        m_bForeign = false;
        const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
        if (!data || dynamic_cast<const CFormatMimeData*>(data)) {
            return;
        }
        taken = ui::FormatsFromMime(MimeEntriesOf(*data));
    });
    return taken;
}

namespace {

std::string BmpFileOf(const QImage& picture)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        return std::string();
    return std::string(bmp.constData(), static_cast<std::size_t>(bmp.size()));
}

// Another program's picture in a type of its own (PNG, JPEG, GIF, or a BMP
// we do not read ourselves), decoded by Qt's readers into a BMP file;
// empty when none decodes. Qt's readers refuse pictures beyond their
// allocation limit.
std::string DecodedPicture(const QMimeData& data, const ui::MimeEntries& entries)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const auto& [type, bytes] : entries) {
        const QByteArray mime = QByteArray::fromStdString(type).split(';').first().trimmed().toLower();
        if (!mime.startsWith("image/") || !readable.contains(mime))
            continue;
        QImage picture;
        if (picture.loadFromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))))
            return BmpFileOf(picture);
    }
    if (data.hasImage())
        return BmpFileOf(qvariant_cast<QImage>(data.imageData()));
    return std::string();
}

}  // namespace

ui::MimeEntries MimeEntriesOf(const QMimeData& data)
{
    ui::MimeEntries entries;
    bool picture = false;
    for (const QString& type : data.formats()) {
        // Qt's own image type is no bytes; the picture is taken below.
        if (type == QStringLiteral("application/x-qt-image"))
            continue;
        QByteArray bytes = data.data(type);
        entries.emplace_back(type.toStdString(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if ((type == QStringLiteral("image/bmp") || type == QStringLiteral("image/x-bmp")) &&
            !ui::DibOfBmpFile(entries.back().second).empty())
            picture = true;
    }
    if (!picture) {
        if (std::string bmp = DecodedPicture(data, entries); !bmp.empty())
            entries.emplace_back("image/bmp", std::move(bmp));
    }
    return entries;
}

Qt::DropActions ActionsOfEffects(DROPEFFECT allowed)
{
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (allowed & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

DROPEFFECT EffectOfAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}

DROPEFFECT CQtDragSource::DoDragDrop(const COleDataSource& data, DROPEFFECT allowed)
{
    const Qt::DropActions supported = ActionsOfEffects(allowed);
    if (!supported)
        return DROPEFFECT_NONE;
    ui::FormatBlocks blocks;
    for (CLIPFORMAT format : data.GetFormats())
        blocks.emplace_back(format, data.GetBytes(format));
    auto mime = std::make_unique<CFormatMimeData>(std::move(blocks));
    if (mime->formats().isEmpty())
        return DROPEFFECT_NONE;
    // Qt's drag takes the pointer itself; a capture of ours would keep the
    // user's input from the drop targets.
    if (CWnd::GetCapture())
        ReleaseCapture();
    QObject* from = QApplication::widgetAt(QCursor::pos());
    if (!from)
        from = QApplication::activeWindow();
    if (!from)
        from = QCoreApplication::instance();
    QDrag drag(from);
    drag.setMimeData(mime.release());
    const Qt::DropAction proposed = (supported & Qt::MoveAction)   ? Qt::MoveAction
                                    : (supported & Qt::CopyAction) ? Qt::CopyAction
                                                                   : Qt::LinkAction;
    const Qt::DropAction taken = m_runner ? m_runner(drag, supported, proposed) : drag.exec(supported, proposed);
    // A target may only take what the drag allowed.
    return supported.testFlag(taken) ? EffectOfAction(taken) : DROPEFFECT_NONE;
}

}  // namespace uiqt
