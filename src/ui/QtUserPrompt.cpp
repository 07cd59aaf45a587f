#include "ui/QtUserPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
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

QTranslator* InstallToolkitTranslation()
{
    auto* translator = new QTranslator(qApp);
    // The program speaks Polish whatever the user's locale is.
    if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

void QtUserPrompt::Message(const QString& text, Kind kind)
{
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
    default:
        return Answer::Cancel;
    }
}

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
    bool ok = false;
    const QString v = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

QString QtUserPrompt::OpenFileName(const QString& caption, const QString& filter, const QString& dir)
{
    return QFileDialog::getOpenFileName(parent_, caption, dir, filter);
}

QString QtUserPrompt::SaveFileName(const QString& caption, const QString& filter, const QString& dir)
{
    return QFileDialog::getSaveFileName(parent_, caption, dir, filter);
}

QString QtUserPrompt::fileDialog(FileDialogRequest& request, bool save)
{
    QFileDialog dlg(parent_, request.caption, request.dir);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks before overwriting, so that tests can answer.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setNameFilters(request.filters);
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dlg.selectNameFilter(request.filters.at(request.filterIndex - 1));
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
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
