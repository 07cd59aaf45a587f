/*
 * Runs the vectorisation commands, each of which ends in VectorizeRaster. That function loads the
 * tracing library, shows the options dialog and starts the trace only if the dialog is accepted.
 * The raster comes from the map as a whole, from a click, or from a picked rectangle.
 */
#include "raster/vectorize/window/MVect.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "raster/TBmap.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"
#include "raster/vectorize/window/dlgvect.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <memory>

void VectorizeRaster(T_BitMap& Raster)
{
    QString reason;
    if (!LoadRouterLibrary(&reason)) {
        Prompt().Message(QStringLiteral("Nie mogę podłączyć biblioteki Router.dll (") + reason + QStringLiteral(")"));
        return;
    }
    TDlgOpcjeVect& dialog = DlgOpcjeVect();
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    TraceRaster(Raster, dialog.Options());
}

void VectorizeWholeRaster()
{
    if (T_BitMap* raster = RasterToVectorize())
        VectorizeRaster(*raster);
}

void VectorizeRasterAtClick(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !MapViewport)
        return;
    // Walks from the end of the list, so where shown rasters overlap the later one takes the
    // click. The type tag is tested first, which is what makes the cast below valid.
    for (int i = MapObjects->Count() - 1; i >= 0; --i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() == otBitMap && node->Showed() && node->Selection(*MapViewport, X, Y)) {
            VectorizeRaster(*static_cast<T_BitMap*>(node));
            return;
        }
    }
}

void StartVectorizeFragment()
{
    SetHintPanelText(QStringLiteral("Zaznacz fragment rastra do wektoryzacji"));
    StartPickRectangle(VectorizeFragment);
}

void VectorizeFragment(double minx, double miny, double maxx, double maxy)
{
    SetHintPanelText(QString());
    // The piece never enters the map, so it is freed here once tracing ends.
    std::unique_ptr<T_BitMap> piece(CopyShownRasterPiece(minx, miny, maxx, maxy));
    if (piece)
        VectorizeRaster(*piece);
}

void InstallVectorizeTool()
{
    ToolRoutines()[tmVectorize].MouseDown = [](int X, int Y, Qt::MouseButton Button, TShiftState) {
        VectorizeRasterAtClick(X, Y, Button);
    };
}
