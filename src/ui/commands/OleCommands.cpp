#include "ui/commands/OleCommands.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/WindowHelpers.h"

namespace {

TOleContainer* PendingOleContainer = nullptr;
double PendingOleWys = 0;
double PendingOleSzer = 0;

} // namespace

bool AskDocumentSize(double& Wys, double& Szer)
{
    QString width = QString::asprintf("%0.2f", Szer);
    QString height = QString::asprintf("%0.2f", Wys);
    const QChar separator = GetDecimalSeparator();
    if (separator != QLatin1Char('.')) {
        width.replace(QLatin1Char('.'), separator);
        height.replace(QLatin1Char('.'), separator);
    }
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Wstawianie dokumentu"), QStringLiteral("Sprawdź rozmiar dokumentu"),
                QStringLiteral("Szerokość (m)"), QStringLiteral("Wysokość (m)"), width, height);
    if (!dlg.Finish(ShowModal(dlg), width, height))
        return false;
    double w = 0, h = 0;
    if (!ReadTypedReal(width, w) || !ReadTypedReal(height, h)) {
        ShowError(BadRealNumberMessage());
        return false;
    }
    Szer = w;
    Wys = h;
    return true;
}

void SetPendingOleDocument(TOleContainer* Container, double Wys, double Szer)
{
    PendingOleContainer = Container;
    PendingOleWys = Wys;
    PendingOleSzer = Szer;
}

void PlaceOleDocument(double X1, double Y1, double, double)
{
    if (!MapObjects)
        return;
    auto* ole = new T_Ole(X1, Y1, PendingOleWys, PendingOleSzer, PendingOleContainer, ActiveLayer);
    // The object holds the document now.
    PendingOleContainer = nullptr;
    {
        TUndoStep step;
        MapObjects->Add(ole);
    }
    MapModified = true;
    if (MapViewport && MapViewport->Canvas)
        ole->Draw(*MapViewport, false);
    SelectArrowTool();
}
