// The macros of the companion program: a map cut-out merged into the open
// map and the folder of the shared point table, then the whole map shown.
#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/AppPaths.h"
#include "ui/Main.h"
#include "ui/macros/MacroServer.h"
#include "ui/WindowHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool SameFolder(const QString& A, const QString& B)
{
    const QString a = QFileInfo(A).canonicalFilePath();
    const QString b = QFileInfo(B).canonicalFilePath();
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return QDir::cleanPath(A) == QDir::cleanPath(B);
}

} // namespace

QString DdeServerExecuteMacro(TMainForm& Form, const QStringList& Msg)
{
    QStringList failed;
    Form.showNormal();
    Form.raise();
    Form.activateWindow();
    {
        TUndoStep step;
        if (!Msg.isEmpty() && Msg[0] == QLatin1String("LoadCutMap") && Msg.size() > 1) {
            const QString path = AppPaths::NormalizeSeparators(Msg[1]);
            // A file that cannot be opened is only answered and shown in the
            // hint panel: a box would keep the sender waiting for a person.
            QFile probe(path);
            if (!probe.open(QIODevice::ReadOnly)) {
                failed << QStringLiteral("Nie można otworzyć pliku %1").arg(path);
            } else {
                probe.close();
                if (!InsertMapFile(path, false, QString()))
                    failed << QStringLiteral("Błąd podczas wstawiania mapy %1").arg(path);
            }
        }
        // The table's folder and the current directory change together or
        // not at all.
        if (Msg.size() > 3 && Msg[2] == QLatin1String("SetPath")) {
            const QString dir = AppPaths::NormalizeSeparators(Msg[3]);
            if (!QFileInfo(dir).isDir())
                failed << QStringLiteral("Katalog %1 nie istnieje").arg(dir);
            else if (Form.GetPointTb.Active() && !SameFolder(Form.GetPointTb.DatabaseName, dir))
                failed << QStringLiteral("Tabela punktów jest otwarta w katalogu %1").arg(Form.GetPointTb.DatabaseName);
            else if (!QDir::setCurrent(dir))
                failed << QStringLiteral("Nie można przejść do katalogu %1").arg(dir);
            else
                Form.GetPointTb.DatabaseName = dir;
        }
    }
    Form.FreeNumberBtn->SetDown(false);
    Cfg.FreeNumber = false;
    Form.ValidateLayers(true);
    Form.UnselectObjects();
    if (MapViewport)
        MapViewport->SetAllObjects(false);
    Form.ValidateObjects();
    const QString error = failed.join(QStringLiteral("; "));
    if (!error.isEmpty())
        SetHintPanelText(error);
    Form.UpdateModifiedPanel();
    return error;
}
