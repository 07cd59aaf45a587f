#include "ui/FileDialog.h"

#include "platform/UserPrompt.h"

#include <QFileInfo>

TFileDialog::TFileDialog(TKind Kind0, const QString& Filter0) : Kind(Kind0), Filter(Filter0)
{
}

QStringList DialogFilters(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        out << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString OverwriteQuestion(const QString& FileName)
{
    return QStringLiteral("Plik %1 już istnieje.\nCzy chcesz go zastąpić?").arg(FileName);
}

bool TFileDialog::Execute()
{
    UserPrompt::FileDialogRequest request;
    request.caption = !Title.isEmpty() ? Title
                      : Kind == fdOpen ? QStringLiteral("Otwórz")
                                       : QStringLiteral("Zapisz jako");
    request.filters = DialogFilters(Filter);
    request.filterIndex = FilterIndex;
    request.dir = InitialDir.isEmpty() && !FileName.isEmpty() ? QFileInfo(FileName).absolutePath() : InitialDir;
    request.fileName = FileName;
    for (;;) {
        QString name = Kind == fdOpen ? Prompt().OpenFileDialog(request) : Prompt().SaveFileDialog(request);
        if (name.isEmpty())
            return false;
        if (!DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
            name += QLatin1Char('.') + DefaultExt;
        if (Kind == fdSave && OverwritePrompt && QFileInfo::exists(name)
            && !Prompt().AskYesNo(OverwriteQuestion(name))) {
            request.fileName = name;
            continue;
        }
        FileName = name;
        FilterIndex = request.filterIndex;
        return true;
    }
}

TFileDialog& ImportDialog()
{
    static TFileDialog dialog(TFileDialog::fdOpen,
                              QStringLiteral("Wszystkie pliki (*.*)|*.*|Pliki DXF (*.dxf)|*.dxf|"
                                             "Rastry (*.bmp,*.jpg,*.tif)|*.bmp;*.jpg;*.tif;*.tiff|"
                                             "Pliki JPEG (*.jpg)|*.jpg|Pliki tekstowe (*.txt)|*.txt|"
                                             "Pliki DGN (*.dgn)|*.dgn"));
    return dialog;
}

TFileDialog& ExportDlg()
{
    static TFileDialog dialog = [] {
        TFileDialog d(TFileDialog::fdSave, QStringLiteral("Wszystkie pliki (*.*)|*.*|Pliki DXF (*.dxf)|*.dxf|"
                                                          "Rastry (*.bmp)|*.bmp|Pliki DGN (*.dgn)|*.dgn"));
        d.OverwritePrompt = true;
        return d;
    }();
    return dialog;
}
