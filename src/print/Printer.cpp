#include "print/Printer.h"

#include "document/DocumentHooks.h"
#include "document/render/Canvas.h"
#include "platform/UserPrompt.h"
#include "print/Printbmp.h"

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
    canvas_ = std::make_unique<TCanvas>(&printer, true);
    started_ = canvas_->Painter() != nullptr && canvas_->Painter()->isActive();
    if (!started_) {
        canvas_->SetDevice(nullptr);
        ShowError(QStringLiteral("Nie można rozpocząć wydruku"));
        return;
    }
    ++g_jobs;
    SetPrinterCanvas(canvas_.get());
}

TPrintJob::~TPrintJob()
{
    End();
}

void TPrintJob::End()
{
    if (started_) {
        SetPrinterCanvas(nullptr);
        --g_jobs;
        started_ = false;
    }
    canvas_->SetDevice(nullptr);
}

bool TPrintJob::NewPage()
{
    return started_ && printer_->newPage();
}

void InstallPrinting()
{
    InstallPrintBitmap();
    DocumentHooks().PrinterPrinting = [] { return PrinterPrinting(); };
}
