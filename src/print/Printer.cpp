/*
 * Holds the program's printer and runs print jobs on it. A job paints either straight on the
 * printer or, for a PDF with a file name, through a PDF writer into an atomic file. Starting a job
 * raises the job count and publishes its canvas; endPainting undoes both, and only then may the
 * file be committed or discarded.
 */
#include "print/Printer.h"

#include "document/DocumentHooks.h"
#include "document/render/Canvas.h"
#include "platform/AtomicFile.h"
#include "platform/UserPrompt.h"
#include "print/Printbmp.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {
std::unique_ptr<QPrinter> g_printer;
int g_jobs = 0;
} // namespace

QPrinter& Printer()
{
    if (!g_printer)
        g_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *g_printer;
}

void FreePrinter()
{
    // A job keeps a bare pointer to the printer, so this must not run while one is alive. Settings
    // made on the printer are lost with it.
    g_printer.reset();
}

bool PrinterPrinting()
{
    return g_jobs > 0;
}

int PrinterPageWidth()
{
    return Printer().width();
}

int PrinterPageHeight()
{
    return Printer().height();
}

TPrintJob::TPrintJob(QPrinter* Target) : printer_(Target ? Target : &Printer())
{
    QPrinter& printer = *printer_;
    printer.setDocName(QStringLiteral("Tervanda"));
    printer.setCreator(QStringLiteral("Tervanda"));
    device_ = &printer;
    const QString fileName = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !fileName.isEmpty()) {
        // The printer's own file output would truncate the old file at the
        // start and could not tell a full disk: the same pages go through a
        // PDF writer into the atomic writer's temporary instead.
        file_ = std::make_unique<AtomicFile>(fileName);
        if (!file_->Open()) {
            ShowError(QStringLiteral("Nie można zapisać pliku %1: %2")
                          .arg(QDir::toNativeSeparators(fileName), file_->ErrorString()));
            file_.reset();
            // A canvas without a device keeps Canvas() valid for a caller that has not checked
            // Started(). With ended_ set and ok_ still false, End() answers false without a second
            // message.
            canvas_ = std::make_unique<TCanvas>();
            ended_ = true;
            return;
        }
        pdf_ = std::make_unique<QPdfWriter>(file_->Device());
        pdf_->setTitle(printer.docName());
        pdf_->setCreator(printer.creator());
        // The same resolution and page layout as the printer's, so that positions worked out in
        // printer pixels fall on the same places in the PDF.
        pdf_->setResolution(printer.resolution());
        pdf_->setPageLayout(printer.pageLayout());
        device_ = pdf_.get();
    }
    canvas_ = std::make_unique<TCanvas>(device_, true);
    started_ = canvas_->Painter() != nullptr && canvas_->Painter()->isActive();
    if (!started_) {
        // The canvas lets go of the device before the file under it is discarded.
        canvas_->SetDevice(nullptr);
        ended_ = true;
        if (!file_) {
            ShowError(QStringLiteral("Nie można rozpocząć wydruku"));
            return;
        }
        file_->Discard();
        ShowError(QStringLiteral("Nie można zapisać pliku %1: %2")
                      .arg(QDir::toNativeSeparators(fileName),
                           file_->ErrorString().isEmpty() ? QStringLiteral("nie można rozpocząć wydruku")
                                                          : file_->ErrorString()));
        return;
    }
    // From here the job counts as running; endPainting takes both steps back, and started_ makes
    // sure that happens once.
    ++g_jobs;
    SetPrinterCanvas(canvas_.get());
}

TPrintJob::~TPrintJob()
{
    if (ended_)
        return;
    // Left without End(): a printer gets what was drawn, a file stays as it
    // was.
    endPainting();
    if (file_)
        file_->Discard();
    ended_ = true;
}

bool TPrintJob::endPainting()
{
    bool ok = true;
    if (started_) {
        SetPrinterCanvas(nullptr);
        --g_jobs;
        started_ = false;
        // Ending the painter finishes the document, so its result is known only now and a commit
        // has to come after it.
        if (QPainter* p = canvas_->Painter(); p && p->isActive())
            ok = p->end();
    }
    canvas_->SetDevice(nullptr);
    return ok;
}

bool TPrintJob::End()
{
    if (ended_)
        return ok_;
    // Set first, so that a second call returns the stored answer and the destructor has nothing
    // left to do.
    ended_ = true;
    const bool painted = endPainting();
    if (!file_) {
        ok_ = painted;
        if (!ok_)
            ShowError(QStringLiteral("Drukarka nie przyjęła wydruku"));
        return ok_;
    }
    // Stays empty as long as nothing failed; ok_ is derived from it.
    QString why;
    if (!painted) {
        // The device's message is read before Discard, and a message from the atomic file itself
        // then takes precedence over it.
        why = file_->Device()->errorString();
        if (why.isEmpty())
            why = QStringLiteral("zapis PDF nie został ukończony");
        file_->Discard();
        if (!file_->ErrorString().isEmpty())
            why = file_->ErrorString();
    } else if (!file_->Commit()) {
        why = file_->ErrorString();
    }
    ok_ = why.isEmpty();
    if (!ok_)
        ShowError(QStringLiteral("Nie można zapisać pliku %1: %2")
                      .arg(QDir::toNativeSeparators(printer_->outputFileName()), why));
    return ok_;
}

bool TPrintJob::NewPage()
{
    // A job that did not start, or has already ended, answers false without touching the device.
    return started_ && device_->newPage();
}

void InstallPrinting()
{
    InstallPrintBitmap();
    DocumentHooks().PrinterPrinting = [] { return PrinterPrinting(); };
}
