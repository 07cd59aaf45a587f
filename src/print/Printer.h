#pragma once
// The program's one printer and its print jobs. A job begins when its
// canvas starts painting on the printer and ends with the canvas; while it
// lasts the printer canvas is set (pictures reach the page through it) and
// the document is told that the printer is printing.
#include <QString>
#include <memory>

class AtomicFile;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class TCanvas;

// The one high-resolution printer, made on first use.
QPrinter& Printer();
// Frees it (the end of the program and of tests); the next use makes a new
// one.
void FreePrinter();

// A print job is running now.
bool PrinterPrinting();

// Printable size of the page in printer pixels (PageWidth, PageHeight).
int PrinterPageWidth();
int PrinterPageHeight();

// One print job: its title is "Tervanda". A printer that writes a file
// keeps every page of the job in that file; NewPage starts the next page.
// The file is written as every file of the program is: into a temporary
// beside it, which takes its place only when End() finds the whole job
// written (a read-only file is refused at the start); a job left without
// End() leaves the old file as it was.
class TPrintJob {
public:
    // On the program's printer, or on Target (a PDF of its own).
    explicit TPrintJob(QPrinter* Target = nullptr);
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;
    // False when the printer could not start (the user has been told).
    bool Started() const { return started_; }
    TCanvas& Canvas() { return *canvas_; }
    bool NewPage();
    // Ends the job: false (the user has been told) when the printer did not
    // take it or its file could not be written whole, the old file then
    // kept. Ending again answers the same.
    bool End();

private:
    // Ends the painting; false when the device did not take it.
    bool endPainting();

    QPrinter* printer_ = nullptr;
    QPagedPaintDevice* device_ = nullptr;
    std::unique_ptr<AtomicFile> file_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<TCanvas> canvas_;
    bool started_ = false;
    bool ended_ = false;
    bool ok_ = false;
};

// Fills the document's hooks that printing answers (PrinterPrinting and
// the pictures on the printer's page); called once at start-up.
void InstallPrinting();
