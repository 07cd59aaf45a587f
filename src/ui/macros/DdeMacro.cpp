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
#include <QFileInfo>

namespace {

// A name of a macro made absolute against Folder, the current folder when
// the macro came: the insert and the folder change move the current folder
// on the way, and the names must keep meaning what the sender meant.
QString GivenPath(const QString& Folder, const QString& Name)
{
    const QString name = AppPaths::NormalizeSeparators(Name);
    return name.isEmpty() ? name : QDir::cleanPath(QDir(Folder).absoluteFilePath(name));
}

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
    const QString here = QDir::currentPath();
    Form.showNormal();
    Form.raise();
    Form.activateWindow();
    {
        // A map loaded by the macro brings its layers and blocks, which go
        // with its undo.
        TUndoWhole whole;
        TUndoStep step;
        const bool load = !Msg.isEmpty() && Msg[0] == QLatin1String("LoadCutMap");
        const bool setPath = Msg.size() > 2 && Msg[2] == QLatin1String("SetPath");
        // A reply says whether anything was asked that this program does.
        if (!load && !setPath) {
            if (Msg.isEmpty() || (Msg.size() == 1 && Msg[0].isEmpty()))
                failed << QStringLiteral("Puste makro");
            else
                failed << QStringLiteral("Nieznane makro %1").arg(Msg[0].left(80));
        }
        if (load && (Msg.size() < 2 || Msg[1].isEmpty())) {
            failed << QStringLiteral("Makro LoadCutMap bez nazwy pliku");
        } else if (load) {
            const QString path = GivenPath(here, Msg[1]);
            // A file that cannot be opened or is no map is only answered and
            // shown in the hint panel: a box would keep the sender, and the
            // macros behind it, waiting for a person.
            QString refused;
            if (!InsertMapFile(path, false, QString(), &refused))
                failed << (refused.isEmpty() ? QStringLiteral("Błąd podczas wstawiania mapy %1").arg(path) : refused);
        }
        // The table's folder and the current directory change together or
        // not at all.
        if (setPath && Msg.size() > 3) {
            const QString dir = GivenPath(here, Msg[3]);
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
