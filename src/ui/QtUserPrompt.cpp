/*
 * Turns the program's questions, file choices and print settings into Qt dialogs and translates
 * what the user did into the caller's own types. Each dialog is created on the stack over parent_
 * and run to its end, so a method returns only after the user has answered. Arguments that carry a
 * value in and out are written only once the dialog is accepted; after a cancel they hold what the
 * caller passed. The print dialogs work on the one printer that Printer() returns, except
 * PrinterProperties, which uses a temporary one.
 */
#include "ui/QtUserPrompt.h"

#include "print/Printer.h"
#include "ui/FileDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>

namespace {

QString title()
{
    return ApplicationTitle();
}

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("TTVDView");
}

// Needs the application object, which becomes the translator's parent. The default locale is
// already Polish when the load fails, so nullptr means only that the toolkit's texts stay
// untranslated.
QTranslator* InstallToolkitTranslation()
{
    // The program speaks Polish whatever the user's locale is: the toolkit
    // names file types and words its own texts by the default locale (the
    // numbers the user types follow the system's).
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without this the empty translator would stay among the application's children until
        // exit.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

void QtUserPrompt::Message(const QString& text, Kind kind)
{
    // Any kind other than Error and Warning gets the information icon.
    QMessageBox box(kind == Kind::Error     ? QMessageBox::Critical
                    : kind == Kind::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information,
                    title(), text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtUserPrompt::AskYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    // Escape counts as No, because that is the only button with the No role and there is no
    // Cancel.
    return box.exec() == QMessageBox::Yes;
}

UserPrompt::Answer QtUserPrompt::AskYesNoCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Anuluj"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Closing the box by Escape or its frame ends here too, as Cancel is its escape button.
    default:
        return Answer::Cancel;
    }
}

// Topology checks: the Yes/No/Abort question.
UserPrompt::Answer QtUserPrompt::AskYesNoAbort(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort,
                    parent_);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    box.button(QMessageBox::Abort)->setText(QStringLiteral("&Przerwij"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Abort is the only button with a reject role, so Escape also gives Abort and not No.
    default:
        return Answer::Abort;
    }
}

// Shows the critical icon, although it asks a question. True comes back only for OK; Escape gives
// the same false as Cancel.
bool QtUserPrompt::AskOkCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Anuluj"));
    return box.exec() == QMessageBox::Ok;
}

bool QtUserPrompt::AskOkAbort(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title(), text, QMessageBox::Ok | QMessageBox::Abort, parent_);
    box.button(QMessageBox::Abort)->setText(QStringLiteral("Przerwij"));
    return box.exec() == QMessageBox::Ok;
}

bool QtUserPrompt::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    // The flag is what tells a cancel from an empty text that was confirmed: getText returns an
    // empty string for both. On a cancel the caller's value stays as it was.
    bool ok = false;
    const QString v = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

QString QtUserPrompt::OpenFileName(const QString& caption, const QString& filter, const QString& dir)
{
    QFileDialog dlg(parent_, caption, dir, filter);
    // Only the name of a file that exists is accepted, and only one.
    dlg.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dlg);
}

QString QtUserPrompt::SaveFileName(const QString& caption, const QString& filter, const QString& dir)
{
    QFileDialog dlg(parent_, caption, dir, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    return runFileDialog(dlg);
}

// Colour, folder and font choosers.
bool QtUserPrompt::ChooseColor(TColor& color)
{
    // A cancelled chooser returns an invalid colour, which is the only sign of the cancel.
    const QColor c = QColorDialog::getColor(ToQColor(color), parent_);
    if (!c.isValid())
        return false;
    color = FromQColor(c);
    return true;
}

// The folder passed in is where the dialog starts, and it is replaced only when another choice is
// confirmed.
bool QtUserPrompt::ChooseFolder(const QString& caption, QString& dir)
{
    QFileDialog dlg(parent_, caption, dir);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    const QString folder = runFileDialog(dlg);
    if (folder.isEmpty())
        return false;
    dir = folder;
    return true;
}

bool QtUserPrompt::ChooseFont(TFont& font)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, font.ToQFont(), parent_);
    if (!ok)
        return false;
    font.Name = f.family();
    // A font sized in pixels reports a point size of -1; the old size is kept then, so 10 stays
    // 10.
    font.Size = f.pointSize() > 0 ? f.pointSize() : font.Size;
    font.Bold = f.bold();
    font.Italic = f.italic();
    font.Underline = f.underline();
    font.StrikeOut = f.strikeOut();
    return true;
}

// Runs a dialog the caller has already given its mode and filter. An empty string stands for a
// cancel, so callers need no separate flag.
QString QtUserPrompt::runFileDialog(QFileDialog& dlg)
{
    PrepareFileDialog(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

// Serves both opening and saving. Besides the name it returns, it leaves the filter the user ended
// on in the request, so the caller can tell which file type was meant.
QString QtUserPrompt::fileDialog(FileDialogRequest& request, bool save)
{
    QFileDialog dlg(parent_, request.caption, request.dir);
    PrepareFileDialog(dlg);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks before overwriting, so that tests can answer.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setNameFilters(request.filters);
    // filterIndex counts from 1 while the list counts from 0: index 2 selects filters.at(1). Zero
    // or an index past the end selects nothing, and the dialog keeps its own initial filter.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dlg.selectNameFilter(request.filters.at(request.filterIndex - 1));
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // The way back adds the 1 again, so position 1 is reported as 2. A filter text that is not in
    // the list leaves the index unchanged.
    const qsizetype chosen = request.filters.indexOf(dlg.selectedNameFilter());
    if (chosen >= 0)
        request.filterIndex = int(chosen) + 1;
    return dlg.selectedFiles().constFirst();
}

QString QtUserPrompt::OpenFileDialog(FileDialogRequest& request)
{
    return fileDialog(request, false);
}

QString QtUserPrompt::SaveFileDialog(FileDialogRequest& request)
{
    return fileDialog(request, true);
}

bool QtUserPrompt::PrintDialog(TPrintRequest& Request)
{
    QPrinter& printer = Printer();
    QPrintDialog dialog(&printer, parent_);
    // Starts from the dialog's present options, so only the two flags below change.
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintPageRange, Request.PageNumbers);
    options.setFlag(QAbstractPrintDialog::PrintSelection, Request.Selection);
    dialog.setOptions(options);
    dialog.setMinMax(Request.MinPage, Request.MaxPage);
    printer.setCopyCount(Request.Copies);
    switch (Request.PrintRange) {
    case TPrintRequest::Range::All:
        dialog.setPrintRange(QAbstractPrintDialog::AllPages);
        break;
    case TPrintRequest::Range::Selection:
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
        break;
    case TPrintRequest::Range::Pages:
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        break;
    }
    // The page range travels through the printer, not the dialog, both here and when it is read
    // back.
    if (Request.PageNumbers)
        printer.setFromTo(Request.FromPage, Request.ToPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection:
        Request.PrintRange = TPrintRequest::Range::Selection;
        break;
    case QAbstractPrintDialog::PageRange:
        Request.PrintRange = TPrintRequest::Range::Pages;
        // The pages are updated for this range only; with the others the request keeps its earlier
        // numbers.
        Request.FromPage = printer.fromPage();
        Request.ToPage = printer.toPage();
        break;
    default:
        Request.PrintRange = TPrintRequest::Range::All;
        break;
    }
    // The count must be read before it is reset below. With 3 copies chosen the request gets 3 and
    // the printer 1; if the printer kept 3 as well, a caller printing three times would get 9.
    Request.Copies = printer.copyCount();
    // The program prints each copy itself no more than once.
    printer.setCopyCount(1);
    return true;
}

bool QtUserPrompt::PrinterSetupDialog()
{
    // Works directly on the program's printer, so an accepted page set-up holds for later
    // printing.
    QPageSetupDialog dialog(&Printer(), parent_);
    return dialog.exec() == QDialog::Accepted;
}

void QtUserPrompt::PrinterProperties()
{
    // The properties of the chosen printer, on a printer of its own: what
    // the dialog changes is not kept.
    QPrinter copy(QPrinter::HighResolution);
    // The name goes first, so that the page layout is applied to the chosen printer and not to the
    // default one.
    copy.setPrinterName(Printer().printerName());
    copy.setPageLayout(Printer().pageLayout());
    QPageSetupDialog dialog(&copy, parent_);
    dialog.exec();
}
