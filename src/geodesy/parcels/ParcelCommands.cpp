#include "geodesy/parcels/ParcelCommands.h"

#include "document/DocumentHooks.h"
#include "document/io/Format.h"
#include "document/io/ReportFile.h"
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "geodesy/parcels/Boundary.h"
#include "geodesy/topology/TopologyChecks.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "platform/Launcher.h"
#include "platform/UserPrompt.h"

#include <cmath>

namespace {

bool LineInfo(T_Line& Line, bool Modal, bool Warstwica)
{
    const auto& h = TopologyView().LineInfo;
    return h && h(Line, Modal, Warstwica);
}

void AddDrawn(T_Node* Node)
{
    MapObjects->Add(Node);
    DrawOnScreen(*Node, false);
}

QString WithSeparator(QString S)
{
    return S.replace(QLatin1Char('.'), GetDecimalSeparator());
}

} // namespace

// --- Information and report ---------------------------------------------------

void ShowParcelInfo()
{
    if (MapObjects)
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == otLine && n->Selected && n->Showed()) {
                LineInfo(static_cast<T_Line&>(*n), false, false);
                return;
            }
    ShowError(QStringLiteral("Najpierw zaznacz działkę"));
}

QString ParcelReportName()
{
    return QStringLiteral("DzRaport.txt");
}

QByteArray ParcelReportBytes(const std::vector<const T_Line*>& Parcels)
{
    QString text;
    const QString eol = QStringLiteral("\r\n");
    for (const T_Line* line : Parcels) {
        text += eol;
        if (!line->Name.isEmpty())
            text += QStringLiteral("Działka ") + line->Name + eol;
        text += QStringLiteral("Pole pow.")
            + WithSeparator(QString::asprintf(" %0.2f m2", std::fabs(ReducedLineAreaUnrounded(*line)))) + eol;
        text += eol;
        for (int i = 0; i < line->Count(); ++i) {
            const T_Real_Point v = line->GetPoint(i);
            QString nr;
            FreePointNumberAt(nr, v.X, v.Y);
            text += nr.rightJustified(12, QLatin1Char(' ')) + WithSeparator(QString::asprintf(" %12.2f %12.2f", v.X, v.Y))
                + eol;
        }
    }
    return cp1250::encode(text);
}

void WriteParcelReport()
{
    std::vector<const T_Line*> parcels;
    if (MapObjects)
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == otLine && n->Selected && n->Showed() && static_cast<T_Line*>(n)->Closed())
                parcels.push_back(static_cast<const T_Line*>(n));
    // A report of nothing is no file.
    if (parcels.empty()) {
        ShowError(QStringLiteral("Najpierw zaznacz działki z których chcesz raport"));
        return;
    }
    QString path, why;
    if (!WriteReportFile(ParcelReportName(), ParcelReportBytes(parcels), path, &why)) {
        ShowError(QStringLiteral("Błąd podczas zapisu danych do pliku !") + QLatin1Char('\n') + why);
        return;
    }
    // With no viewer on the desktop the report is still there to be read:
    // the hint panel says where, instead of a line on standard error.
    if (!ProgramLauncher().OpenFile(path)) {
        if (const auto& hint = DocumentHooks().HintPanelText)
            hint(ReportWrittenText(path) +
                 QStringLiteral(", ale nie znaleziono programu, który by go otworzył"));
    }
}

// --- Numbers on the map ---------------------------------------------------------

void WriteParcelNumbers()
{
    const UserPrompt::Answer a = Prompt().AskYesNoCancel(QStringLiteral("Czy wpisać też powierzchnie działek?"));
    if (a == UserPrompt::Answer::Cancel || !MapObjects)
        return;
    TUndoStep step;
    std::vector<T_Line*> lines;
    for (bool selectedOnly : {true, false}) {
        for (T_Line* l : ShownLinesFromLast(true))
            if (!l->Name.isEmpty() && (!selectedOnly || l->Selected))
                lines.push_back(l);
        if (!lines.empty())
            break;
    }
    HookHintPanelText(lines.empty() ? QStringLiteral("Nie znaleziono działek z numerem (zamkniętych linii z nazwą)")
                                    : QString());
    for (T_Line* l : lines) {
        double sx = 0, sy = 0;
        for (int i = 0; i < l->Count(); ++i) {
            const T_Real_Point v = l->GetPoint(i);
            sx += v.X;
            sy += v.Y;
        }
        const double xm = sx / l->Count(), ym = sy / l->Count();
        auto* nr = new T_Text(xm, ym, 0, 182, Cfg.SymbolNumberFont, l->Name, ActiveLayer, ActiveColor);
        nr->HorizJust = 1;
        nr->VertJust = 2;
        AddDrawn(nr);
        if (a != UserPrompt::Answer::Yes)
            continue;
        auto* area = new T_Text(xm, ym, 0, 182, Cfg.SymbolNumberFont, FormatArea(ReducedLineArea(*l)), ActiveLayer,
                                ActiveColor);
        area->HorizJust = 1;
        area->VertJust = 0;
        AddDrawn(area);
        const double half = MapViewport ? MapViewport->mm2t(7) : 7.0 / 1000 * 500;
        auto* bar = new T_Line(xm, ym - half, ActiveLayer, ActiveColor, 0, 1.3);
        bar->AddPoint(xm, ym - half);
        bar->AddPoint(xm, ym + half);
        AddDrawn(bar);
    }
}

// --- Checks ---------------------------------------------------------------------------

void CheckParcelNumbers()
{
    for (T_Line* l : ShownLinesFromLast(true)) {
        if (!l->Name.isEmpty())
            continue;
        ZoomToLine(*l);
        if (!LineInfo(*l, true, false))
            return;
    }
    ShowMessage(CheckEndText);
}

void CheckVertexPoints()
{
    for (T_Line* l : ShownLinesFromLast(true)) {
        for (int i = 0; i < l->Count(); ++i) {
            const T_Real_Point v = l->GetPoint(i);
            QString nr;
            FreePointNumberAt(nr, v.X, v.Y);
            if (!nr.isEmpty())
                continue;
            ZoomToLine(*l);
            const QString h = l->Height() == T_Line::NoHeight ? QStringLiteral("0") : FormatHeight(l->Height());
            const auto& ask = TopologyView().FreePoint;
            if (!ask || !ask(v.X, v.Y, h))
                return;
        }
    }
    ShowMessage(CheckEndText);
}

QString& VertexNumberingStart()
{
    static QString start = QStringLiteral("1");
    return start;
}

void NumberLineVertices()
{
    QString number = VertexNumberingStart();
    if (!Prompt().InputQuery(QStringLiteral("Zanumerowanie punktów"), QStringLiteral("Podaj numer początkowy"), number)
        || !MapObjects)
        return;
    const auto numberLines = [&](bool SelectedOnly) {
        TUndoStep step;
        bool any = false;
        for (T_Line* l : ShownLinesFromLast(false)) {
            if (SelectedOnly && !l->Selected)
                continue;
            any = true;
            for (int i = 0; i < l->Count(); ++i) {
                const T_Real_Point v = l->GetPoint(i);
                QString nr;
                FreePointNumberAt(nr, v.X, v.Y);
                if (!nr.isEmpty())
                    continue;
                AddDrawn(new T_Free_Point(number, v.X, v.Y, 0, QString(), ActiveLayer, ActiveColor));
                number = NextPointNumber(number, true);
            }
        }
        return any;
    };
    if (!numberLines(true)
        && Prompt().AskYesNo(QStringLiteral(
            "Nie zaznaczyłeś żadnej linii - czy chcesz zanumerować wszystkie linie widoczne na rysunku?")))
        numberLines(false);
    VertexNumberingStart() = number;
}

// --- Parcel around a click -------------------------------------------------------------

QString ParcelClickHint()
{
    return QStringLiteral("Kliknij wewnątrz działki");
}

void ParcelClickPicked(int X, int Y, Qt::MouseButton Button)
{
    static bool building = false;
    if (building)
        return;
    if (Button != Qt::LeftButton) {
        if (const auto& h = TopologyView().SelectArrowTool)
            h();
        return;
    }
    if (!MapViewport || !MapObjects)
        return;
    HookHintPanelText(QString());
    const double tx = MapViewport->v2tx(Y), ty = MapViewport->v2ty(X);
    T_Line* line = nullptr;
    building = true;
    try {
        line = BuildBoundaryAroundPoint(tx, ty, 0.001);
    } catch (...) {
        building = false;
        throw;
    }
    building = false;
    if (!line) {
        ShowMessage(QStringLiteral("Nie mogę utworzyć działki wokół tego punktu"));
    } else {
        line->Selected = true;
        DrawOnScreen(*line, false);
        if (LineInfo(*line, true, false)) {
            TUndoStep step;
            MapObjects->Add(line);
        } else {
            DrawOnScreen(*line, true);
            delete line;
        }
    }
    HookHintPanelText(ParcelClickHint());
}
