// The printing module of the drawing engine: documents written by Qt's
// printer in PDF mode. Only this library links Qt's printing library; the
// engine loads it with the first printer DC.
#include "platform/gdiqt/printjob.h"

#include <QPainter>
#include <QPrinter>

namespace {

class CPdfJob : public gdi::IPrintJob {
public:
    explicit CPdfJob(const gdi::CPrintSetup& setup) : m_printer(QPrinter::HighResolution)
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(QString::fromStdString(setup.file));
        m_printer.setResolution(setup.resolution);
        m_printer.setFullPage(true);
        m_printer.setPageLayout(setup.layout);
        m_printer.setDocName(QString::fromStdString(setup.title));
        m_printer.setCreator(QStringLiteral("Quillbox"));
    }

    ~CPdfJob() override
    {
        if (m_painter.isActive()) {
            m_printer.abort();
            m_painter.end();
        }
    }

    QPainter* Begin() override { return m_painter.begin(&m_printer) ? &m_painter : nullptr; }

    bool NewPage() override { return m_printer.newPage(); }

    bool Finish() override
    {
        const bool ended = m_painter.end();
        return ended && m_printer.printerState() != QPrinter::Error;
    }

private:
    QPrinter m_printer;
    QPainter m_painter;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) gdi::IPrintJob* QbxGdiPrintJob(const gdi::CPrintSetup& setup)
{
    return new CPdfJob(setup);
}
