#include "ui/commands/RasterCommands.h"

#include "platform/UserPrompt.h"
#include "raster/RasterOps.h"
#include "raster/Scanner.h"
#include "raster/calib/window/Calibdlg.h"
#include "raster/calib/window/Kalib_dlg.h"
#include "raster/calib/window/MCalib.h"
#include "raster/edit/window/Bmp_dlg.h"
#include "raster/edit/window/MEdit.h"
#include "raster/edit/window/MMazanie.h"
#include "raster/vectorize/window/MVect.h"
#include "raster/vectorize/window/dlgvect.h"
#include "raster/vectorize/window/vect_dlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <cmath>

namespace {

// Image operations: their values, the scanner check.
// A scanner found stays known until the window closes.
bool ScannerFound = false;

// A typed real with either decimal sign; a text that is none is told and
// gives false.
bool TypedReal(const QString& Text, double& Value)
{
    QString t = Text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    Value = t.toDouble(&ok);
    if (!ok || !std::isfinite(Value)) {
        ShowError(QStringLiteral("„%1” nie jest liczbą").arg(Text));
        return false;
    }
    return true;
}

// The value asked in an input box; false on cancel or an unreadable text.
bool AskReal(const QString& Caption, const QString& Prompt0, const QString& Start, double& Value)
{
    QString text = Start;
    return Prompt().InputQuery(Caption, Prompt0, text) && TypedReal(text, Value);
}

void RunImageOp(TMainForm* form, TImageOp Op, double Value = 0)
{
    if (ApplyImageOp(Op, Value)) {
        form->Paper->update();
        form->UpdateModifiedPanel();
    }
}

void InstallImageOps(TMainForm* form, TMenuTree& menus)
{
    menus.SetHandler(QStringLiteral("N90Degrees1Click"), [form, &menus] {
        const QString item = menus.Sender();
        double angle = item == QLatin1String("N180Degrees1") ? 180 : item == QLatin1String("N270Degrees1") ? 270 : 90;
        if (item == QLatin1String("Arbitrary1")
            && !AskReal(QStringLiteral("Obrót"), QStringLiteral("Kąt obrotu (stopnie)"), QStringLiteral("45"), angle))
            return;
        RunImageOp(form, TImageOp::Rotate, angle);
    });
    const auto plain = [form, &menus](const char* Handler, TImageOp Op) {
        menus.SetHandler(QLatin1String(Handler), [form, Op] { RunImageOp(form, Op); });
    };
    plain("Horizontal1Click", TImageOp::FlipHorizontal);
    plain("Vertical1Click", TImageOp::FlipVertical);
    plain("Negative1Click", TImageOp::Negative);
    plain("Sharpen1Click", TImageOp::Sharpen);
    plain("Smooth1Click", TImageOp::Smooth);
    plain("EdgeDetection1Click", TImageOp::EdgeDetection);
    plain("Emboss1Click", TImageOp::Emboss);
    plain("ConverttoGray1Click", TImageOp::Grey);
    menus.SetHandler(QStringLiteral("Brightness1Click"), [form] {
        double percent = 0;
        if (AskReal(QStringLiteral("Zwiększenie/Zmniejszenie jasności"), QStringLiteral("Zmiania jasności o: (+/- %)"),
                    QStringLiteral("10"), percent))
            RunImageOp(form, TImageOp::Brightness, percent);
    });
    menus.SetHandler(QStringLiteral("ZwiekszKontrastClick"), [form, &menus] {
        RunImageOp(form, TImageOp::Contrast, menus.Sender() == QLatin1String("ZmniejszKontranst") ? -1 : 1);
    });
    menus.SetHandler(QStringLiteral("Gamma1Click"), [form] {
        double gamma = 1;
        if (!AskReal(QStringLiteral("Gamma"), QStringLiteral("Podaj Gamma (0.1 - 7.0)"), QStringLiteral("1.0"), gamma))
            return;
        // The range the prompt names, before the raster is touched.
        if (gamma < 0.1 || gamma > 7.0) {
            ShowError(QStringLiteral("Gamma musi leżeć w przedziale 0.1 - 7.0"));
            return;
        }
        RunImageOp(form, TImageOp::Gamma, gamma);
    });
    // Adding a raster from a file and the affine transformation of a raster
    // have no action of their own: these items stand in the hidden Raster
    // menu only to keep its shape.
    menus.SetHandler(QStringLiteral("Dodaj1Click"), [] {});
    menus.SetHandler(QStringLiteral("Afiniczna2Click"), [] {});
    menus.SetHandler(QStringLiteral("Scan1Click"), [] {
        if (ScannerFound)
            return;
        ScannerFound = ScannerProbe() && ScannerProbe()() > 0;
        if (!ScannerFound)
            ShowMessage(QStringLiteral("Brak skanera zainstalowanego na tym komputerze"));
    });
}

} // namespace

void InstallRasterCommands(TMainForm& Form)
{
    TMenuTree& menus = *Form.Menus;
    InstallImageOps(&Form, menus);
    InstallCalibrationTool();
    // Kalibracja: the pairs' true points clicked on the map or typed.
    menus.SetHandler(QStringLiteral("Helmerta1Click"), [] {
        CalibTypedXY = false;
        StartCalibration();
    });
    menus.SetHandler(QStringLiteral("HelmertazrcznympotaniemXY1Click"), [] {
        CalibTypedXY = true;
        StartCalibration();
    });
    menus.SetHandler(QStringLiteral("Przybliona1Click"), [] { ApproximateCalibration(); });
    menus.SetHandler(QStringLiteral("ContinueCalibMNClick"), [] { ContinueCalibration(); });

    // Raster editing: crops, erasing, merging and the freehand pen.
    InstallRasterPaintTool();
    menus.SetHandler(QStringLiteral("Myszk1Click"), [] { StartCropRaster(); });
    menus.SetHandler(QStringLiteral("WedugXY1Click"), [] { CropRasterByCoordinates(); });
    menus.SetHandler(QStringLiteral("Kkiem1Click"), [] { StartCropRasterCircle(); });
    menus.SetHandler(QStringLiteral("Dowolnliniaman1Click"), [] { CropRasterToLineCommand(); });
    menus.SetHandler(QStringLiteral("Sklejrastry1Click"), [] { MergeRastersCommand(); });
    menus.SetHandler(QStringLiteral("Wymazywanieprostoktem1Click"), [] { StartEraseRasterRect(); });
    // One handler for both items: drawing when the drawing item asks.
    menus.SetHandler(QStringLiteral("Wymazywaniezrastra1Click"), [&menus] {
        StartRasterPaint(menus.Sender() != QLatin1String("Rysowanieporastrze1"));
    });
    menus.SetHandler(QStringLiteral("FormatConversion1Click"), [] { FormatConversionCommand(); });
    menus.SetHandler(QStringLiteral("Resize1Click"), [] { ResizeCommand(); });
    // Wektoryzacja: the whole raster, a fragment, the correction panel.
    InstallVectorizeTool();
    menus.SetHandler(QStringLiteral("Wektoryzacjaaut1Click"), [] { VectorizeWholeRaster(); });
    menus.SetHandler(QStringLiteral("Wektoryzujwycinek1Click"), [] { StartVectorizeFragment(); });
    menus.SetHandler(QStringLiteral("MnPanelVectClick"), [] {
        ShowWindow(VectPanel());
    });
}

void FreeRasterDialogs()
{
    ScannerFound = false;
    ResetCalibration();
    FreeCalibListDlg();
    FreeKalibPanel();
    ResetRasterPaint();
    ResetRasterEditCommands();
    FreeBmpDlg();
    FreeVectPanel();
    FreeDlgOpcjeVect();
}
