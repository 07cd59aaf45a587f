/*
 * Turns two picked map points and typed measurements into a new free point. Each Start function
 * sets the hint and arms the two-point pick with one of the calculation functions, which the pick
 * then calls with both points. Most calculations run in one modal sequence: ask the values,
 * compute, propose the point in the shared free-point dialog, then log it when the Zentrix box is
 * ticked. TCalcRun wraps such a sequence and cleans up when it is destroyed. The line intersection
 * and the distance sum work across several picks instead, so their state lives in the file-level
 * baseLine and distanceSum.
 */
#include "geodesy/calc/window/FieldCalcTools.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/calc/FieldCalc.h"
#include "geodesy/calc/MeasTables.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/core/Reductions.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/ModalDialog.h"
#include "ui/tools/Pointer.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <cmath>
#include <memory>

namespace {

const QString kNoSolution = QStringLiteral("Zadanie nierozwiązywalne");
const QString kCoincident = QStringLiteral("Punkty prostej pokrywają się");
const QString kMeasured = QStringLiteral("Podaj wartości z pomiaru");
constexpr TColor kConstructionColor = 0xFF0000; // blue

// The line of the calculation in progress. TCalcRun makes it and erases it again, so between runs
// it is null and ConstructionLine() gives nullptr.
std::unique_ptr<T_Line> construction;
// The line intersection's base line, kept drawn while its tool runs.
std::unique_ptr<T_Line> baseLine;
// Carries over from pick to pick; StartDistanceSum and ResetFieldCalcTools set it back to 0.
double distanceSum = 0;

void DrawLine(T_Line& Line, bool Erase)
{
    DrawOnScreen(Line, Erase);
}

// The two points are added in the order picked, and LineIntersectionPick relies on that when it
// reads the base line back as points 0 and 1. The caller owns the line, which is on screen but not
// in the map.
std::unique_ptr<T_Line> NewConstructionLine(double X1, double Y1, double X2, double Y2)
{
    auto line = std::make_unique<T_Line>(X1, Y1, 0, kConstructionColor, 0, 1.3);
    line->AddPoint(X1, Y1);
    line->AddPoint(X2, Y2);
    DrawLine(*line, false);
    return line;
}

// A construction line is drawn over the map; painting it out in the
// background colour would cut through the points and lines under it, so the
// picture is drawn anew from the map without it.
void EraseLine(std::unique_ptr<T_Line>& Line)
{
    // With no line held there is no redraw either, so callers may erase without asking first
    // whether something was drawn.
    if (!Line)
        return;
    // The line is freed before the redraw, so nothing asking for it while the picture is drawn can
    // still find it.
    Line.reset();
    RedrawFromMap();
}

QString PointNumberAt(double X, double Y)
{
    // Starts empty, so a place where the lookup sets nothing gives an empty number.
    QString n;
    FreePointNumberAt(n, X, Y);
    return n;
}

// The two values of the generic dialog; false on Cancel. What is no number
// is said and asked again, the texts typed kept.
bool AskTwoValues(const QString& Title, const QString& Header, const QString& L1, const QString& L2, QString& S1,
                  QString& S2, double& V1, double& V2)
{
    // S1 and S2 are both the proposal and the answer. Callers pass fields of CalcInputs(), so what
    // was typed is proposed again in the next round and in the next run of the calculation.
    for (;;) {
        TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
        dlg.Prepare(Title, Header, L1, L2, S1, S2);
        const int result = ShowModal(dlg);
        if (!dlg.Finish(result, S1, S2))
            return false;
        // V1 may already be written when S2 turns out unreadable, so callers may use the values
        // only after a true result.
        if (ReadTypedReal(S1, V1) && ReadTypedReal(S2, V2))
            return true;
        ShowError(BadRealNumberMessage());
    }
}

// Proposes the point in the free-point dialog and adds it on OK, as one
// undo step.
bool ProposePoint(double X, double Y, bool CoordFormat)
{
    TFreeDlg& dlg = FreeDlg();
    // The number is proposed before the dialog opens because it depends on how the last use ended:
    // the next number after an accepted point, the same one after a Cancel.
    dlg.ProposeNumber();
    // The added point is read back from these texts, so it gets the rounded coordinates: with
    // three decimals 12.34567 is added as 12.346, unless the user changes it in the dialog.
    const auto text = [CoordFormat](double v) {
        return CoordFormat ? FormatCoord(v) : FormatDecimals(3, v);
    };
    dlg.XEd->setText(text(X));
    dlg.YEd->setText(text(Y));
    if (!dlg.Execute())
        return false;
    // Without a map nothing is added, yet the result is still true, because it reports the user's
    // OK.
    if (MapObjects) {
        if (UndoList)
            UndoList->BeginUndo();
        try {
            MapObjects->AddFreePoint(dlg.Fields());
        } catch (...) {
            // A step left open would take later changes in with it, so it is closed before the
            // error travels on.
            if (UndoList)
                UndoList->EndUndo();
            throw;
        }
        if (UndoList)
            UndoList->EndUndo();
    }
    return true;
}

bool ToZentrix()
{
    // The dialog is kept between uses, so the box can be read after it has closed and holds its
    // state from one point to the next.
    return FreeDlg().ToZentrixCB->isChecked();
}

QString ProposedNumber()
{
    // Read after the OK, this is the number the user accepted, edited or not. It holds only until
    // the next ProposeNumber, so it must be read before another point is proposed.
    return FreeDlg().NumberEd->text();
}

// One run of a field calculation from its picks to its end: the
// construction line drawn meanwhile, the measurement tables it opened. The
// ending steps run however the run leaves (errors included); KeepPick
// leaves the pick armed instead of returning to the pointer.
class TCalcRun {
public:
    TCalcRun(double X1, double Y1, double X2, double Y2)
    {
        // The old line goes first, because erasing redraws the whole picture and would take a
        // newly drawn line with it.
        EraseLine(construction);
        construction = NewConstructionLine(X1, Y1, X2, Y2);
    }
    ~TCalcRun()
    {
        if (tablesOpen_)
            CloseMeasurementTables();
        EraseLine(construction);
        // With the pick kept, both the armed tool and its hint stay, so the user can click two
        // points again at once.
        if (!keepPick_) {
            SelectArrowTool();
            SetHintPanelText(QString());
        }
    }
    // A copy would close the tables and erase the line a second time when it is destroyed.
    TCalcRun(const TCalcRun&) = delete;
    TCalcRun& operator=(const TCalcRun&) = delete;

    void KeepPick() { keepPick_ = true; }

    // Opens the tables (once per run); false when they cannot be.
    bool OpenTables()
    {
        // A failed opening leaves the flag false, so a later call tries again, and the destructor
        // does not close what was never opened.
        if (!tablesOpen_)
            tablesOpen_ = OpenMeasurementTables();
        return tablesOpen_;
    }
    // A task's record; false (said) when it could not be written.
    bool Master(const ParadoxTable::Values& Values)
    {
        // A negative result means failure. The flag is set only after a successful write, so loops
        // that test MasterWritten() write one task record and then add details to it.
        if (MeasTables().AppendMaster(Values) >= 0) {
            master_ = true;
            return true;
        }
        ShowError(MeasTables().ErrorText());
        return false;
    }
    bool Detail(const ParadoxTable::Values& Values)
    {
        if (MeasTables().AppendDetail(Values))
            return true;
        ShowError(MeasTables().ErrorText());
        return false;
    }
    bool MasterWritten() const { return master_; }
    // Closes the tables before the run ends (the one-point calculations).
    void CloseTables()
    {
        if (tablesOpen_)
            CloseMeasurementTables();
        // Cleared so that the destructor does not close the tables again.
        tablesOpen_ = false;
    }

private:
    bool keepPick_ = false;
    bool tablesOpen_ = false;
    bool master_ = false;
};

ParadoxTable::Values PickFields(int Index, double X, double Y)
{
    // The index becomes the end of the field names: 2 gives N2, X2 and Y2.
    const QString i = QString::number(Index);
    return {{QStringLiteral("N") + i, PointNumberAt(X, Y)},
            {QStringLiteral("X") + i, X},
            {QStringLiteral("Y") + i, Y}};
}

ParadoxTable::Values MasterRecord(const QString& Type, std::initializer_list<ParadoxTable::Values> Parts)
{
    // TYPE comes first and the parts follow in the order given, so two picks give TYPE, N1, X1,
    // Y1, N2, X2, Y2.
    ParadoxTable::Values v{{QStringLiteral("TYPE"), Type}};
    for (const auto& p : Parts)
        v += p;
    return v;
}

// Logs a point computed from the two picked points (a task of type Type,
// written once per run, and the point's measures F1, F2); true also when
// the point goes to no table. False ends the calculation.
bool LogPointOfTwoPicks(TCalcRun& run, const QString& Type, double X1, double Y1, double X2, double Y2, double F1,
                        double F2, double X, double Y)
{
    if (!ToZentrix())
        return true;
    if (!run.OpenTables())
        return false;
    // The task record must come before its first detail. The first logged point writes both, later
    // points of the same run only a detail; if the box is ticked only at the third point, the task
    // is written then.
    if (!run.MasterWritten()
        && !run.Master(MasterRecord(Type, {PickFields(1, X1, Y1), PickFields(2, X2, Y2)})))
        return false;
    return run.Detail({{QStringLiteral("NR"), ProposedNumber()},
                       {QStringLiteral("F1"), F1},
                       {QStringLiteral("F2"), F2},
                       {QStringLiteral("X"), X},
                       {QStringLiteral("Y"), Y}});
}

double ToPlane(double D, double X, double Y)
{
    // X and Y tell where the reduction is taken; the calculations pass their first pick.
    return TerrainToPlaneDistance(Cfg.Strefa65, D, X, Y);
}

} // namespace

TCalcInputs& CalcInputs()
{
    // Made on the first call and kept until the program ends, so the typed texts outlive the
    // single calculations.
    static TCalcInputs inputs;
    return inputs;
}

const T_Line* ConstructionLine()
{
    return construction.get();
}

void EndLineIntersection()
{
    // With the base line gone, the next pair of points given to LineIntersectionPick is taken as a
    // new base line.
    EraseLine(baseLine);
}

void ResetFieldCalcTools()
{
    EraseLine(construction);
    EraseLine(baseLine);
    distanceSum = 0;
}

// ------------------------------------------------------------- start

void StartOffsetsCalc()
{
    SetHintPanelText(QStringLiteral("Kliknij w początek i koniec linii pomiarowej"));
    StartPickSegment(OffsetsCalc, true);
}

void StartPolarCalc()
{
    SetHintPanelText(QStringLiteral("Kliknij w stanowisko a potem w punkt nawiązania"));
    StartPickSegment(PolarCalc, true);
}

void StartLinearIntersection()
{
    SetHintPanelText(QStringLiteral("Kliknij w punkty podstawy wcięcia"));
    StartPickSegment(LinearIntersectionCalc, true);
}

void StartAngularIntersection()
{
    SetHintPanelText(QStringLiteral("Kliknij w punkty podstawy wcięcia"));
    StartPickSegment(AngularIntersectionCalc, true);
}

void StartTraverseCalc()
{
    SetHintPanelText(QStringLiteral("Kliknij w punkt nawiązania kątowego, potem w 1 punkt poligonu"));
    StartPickSegment(TraverseCalc, true);
}

void StartLineIntersectionCalc()
{
    // LineIntersectionPick tells a base line from a cutting line only by whether baseLine is set,
    // so an old one must go before the tool starts again.
    EraseLine(baseLine);
    SetHintPanelText(QStringLiteral("Kliknij punkty prostej podstawowej"));
    StartPickSegment(LineIntersectionPick, true);
}

void StartDistanceSum()
{
    // Each start of the tool begins a new sum.
    distanceSum = 0;
    SetHintPanelText(QStringLiteral("Możesz włączyć przyciąganie do punktów, linii"));
    StartPickSegment(DistanceSumPick, true);
}

// ------------------------------------------------------- calculations

void OffsetsCalc(double X1, double Y1, double X2, double Y2)
{
    // A line of no length has no direction to measure along.
    if (PointDistance(X1, Y1, X2, Y2) == 0) {
        // Refused before a TCalcRun exists, so the pointer is not selected and the hint stays as
        // it was.
        ShowError(kCoincident);
        return;
    }
    TCalcRun run(X1, Y1, X2, Y2);
    const double d = PointDistance(X1, Y1, X2, Y2);
    SetHintPanelText(QStringLiteral("D = ") + FormatDecimals(2, d));
    TCalcInputs& in = CalcInputs();
    // Each pass computes one point from the same line. A Cancel in either dialog or a failed log
    // entry returns, and the destructor of run does the clearing up.
    for (;;) {
        double b = 0, c = 0, x = 0, y = 0;
        if (!AskTwoValues(QStringLiteral("Linia pomiarowa [dł. %1m]").arg(FormatCoord(d)), kMeasured,
                          QStringLiteral("Bieżąca"), QStringLiteral("Domiar"), in.OffsetRunning, in.Offset, b, c))
            return;
        // The running distance and the offset are passed as typed, without the ToPlane reduction
        // that the polar and linear calculations apply.
        OffsetPoint(X1, Y1, X2, Y2, b, c, x, y);
        if (!ProposePoint(x, y, false))
            return;
        if (!LogPointOfTwoPicks(run, QStringLiteral("DOM"), X1, Y1, X2, Y2, b, c, x, y))
            return;
    }
}

void PolarCalc(double X1, double Y1, double X2, double Y2)
{
    TCalcRun run(X1, Y1, X2, Y2);
    TCalcInputs& in = CalcInputs();
    // A copy, so a cancelled or unreadable reference reading does not replace the remembered text.
    QString r0Text = in.PolarDirection;
    double r0 = 0;
    // Without the reference reading nothing starts: the pick stays armed
    // for the next two clicks.
    if (!Prompt().InputQuery(QStringLiteral("Biegunowa"), QStringLiteral("Kierunek nawiązania"), r0Text)
        || !ReadTypedReal(r0Text, r0)) {
        run.KeepPick();
        return;
    }
    in.PolarDirection = r0Text;
    // Computed once from the station, the reference point and the reference reading. Each point of
    // the loop is then measured from the same orientation.
    const double o = PolarOrientation(X1, Y1, X2, Y2, AngleToRadians(Cfg.jk, r0));
    for (;;) {
        // The direction is offered as 0 for each new point, while the distance keeps its last
        // text.
        in.PolarDirection = QStringLiteral("0");
        double r = 0, dist = 0, x = 0, y = 0;
        if (!AskTwoValues(QStringLiteral("Biegunowa"), kMeasured, QStringLiteral("Kierunek"),
                          QStringLiteral("Odległość (m)"), in.PolarDirection, in.PolarDistance, r, dist))
            return;
        const double d = ToPlane(dist, X1, Y1);
        const double reading = AngleToRadians(Cfg.jk, r);
        PolarPoint(X1, Y1, o, reading, d, x, y);
        if (!ProposePoint(x, y, false))
            return;
        // The TAH record takes the reading in radians and the distance already reduced to the
        // plane, not the typed values.
        if (!LogPointOfTwoPicks(run, QStringLiteral("TAH"), X1, Y1, X2, Y2, reading, d, x, y))
            return;
    }
}

void LinearIntersectionCalc(double X1, double Y1, double X2, double Y2)
{
    TCalcRun run(X1, Y1, X2, Y2);
    TCalcInputs& in = CalcInputs();
    // The reduced distances are declared outside the loop because the record after it still needs
    // them.
    double x = 0, y = 0, da = 0, db = 0;
    for (;;) {
        double a = 0, b = 0;
        if (!AskTwoValues(QStringLiteral("Wcięcie liniowe"), QStringLiteral("Podaj boki wcięcia"),
                          QStringLiteral("Odległość 1"), QStringLiteral("Odległość 2"), in.LinearDist1,
                          in.LinearDist2, a, b))
            return;
        da = ToPlane(a, X1, Y1);
        db = ToPlane(b, X1, Y1);
        // Distances that do not meet are asked again with the typed texts kept: over a base of
        // 100, sides of 30 and 40 cannot form a triangle.
        if (LinearIntersection(x, y, X1, Y1, da, X2, Y2, db))
            break;
        ShowError(kNoSolution);
    }
    // The order matters: a cancelled dialog stops before the box is read, and the tables are
    // opened only when the box is ticked.
    if (!ProposePoint(x, y, false) || !ToZentrix() || !run.OpenTables())
        return;
    // The task names B before A.
    ParadoxTable::Values m = MasterRecord(QStringLiteral("WCL"), {PickFields(1, X2, Y2), PickFields(2, X1, Y1)});
    // The distances follow the swapped points: F1 holds db, the distance from the second pick,
    // because the record calls that pick point 1.
    m += ParadoxTable::Values{{QStringLiteral("Nr1"), ProposedNumber()},
                              {QStringLiteral("X3"), x},
                              {QStringLiteral("Y3"), y},
                              {QStringLiteral("F1"), db},
                              {QStringLiteral("F2"), da}};
    run.Master(m);
    run.CloseTables();
}

void AngularIntersectionCalc(double X1, double Y1, double X2, double Y2)
{
    TCalcRun run(X1, Y1, X2, Y2);
    TCalcInputs& in = CalcInputs();
    // The angles live outside the loop because the WCK record stores them as typed, in the unit of
    // Cfg.jk; only the calculation gets radians.
    double x = 0, y = 0, a = 0, b = 0;
    for (;;) {
        if (!AskTwoValues(QStringLiteral("Wcięcie kątowe w przód"), QStringLiteral("Podaj kąty wcięcia"),
                          QStringLiteral("Kąt 1"), QStringLiteral("Kąt 2"), in.Angle1, in.Angle2, a, b))
            return;
        if (ForwardIntersection(x, y, X1, Y1, AngleToRadians(Cfg.jk, a), X2, Y2, AngleToRadians(Cfg.jk, b)))
            break;
        ShowError(kNoSolution);
    }
    if (!ProposePoint(x, y, false) || !ToZentrix() || !run.OpenTables())
        return;
    ParadoxTable::Values m = MasterRecord(QStringLiteral("WCK"), {PickFields(1, X1, Y1), PickFields(2, X2, Y2)});
    m += ParadoxTable::Values{{QStringLiteral("Nr1"), ProposedNumber()},
                              {QStringLiteral("X3"), x},
                              {QStringLiteral("Y3"), y},
                              {QStringLiteral("F1"), a},
                              {QStringLiteral("F2"), b}};
    run.Master(m);
    run.CloseTables();
}

void TraverseCalc(double X1, double Y1, double X2, double Y2)
{
    TCalcRun run(X1, Y1, X2, Y2);
    TCalcInputs& in = CalcInputs();
    // The azimuth from the reference point to the first traverse point starts the chain.
    // TraverseStep then moves az, x and y on in place, so each step begins where the last one
    // ended.
    double az = AzimuthOfSegment(X1, Y1, X2, Y2);
    double x = X2, y = Y2;
    // The number of the point where the next angle and side are measured. It moves on only after
    // its row is written: starting at 1 and adding 2 and 3 gives rows for 1 and 2, and the closing
    // row is for 3.
    QString station = PointNumberAt(X2, Y2);
    double stationX = X2, stationY = Y2;
    // Turned off when a table cannot be opened or written, so the closing row is not tried after
    // an error the user has already seen.
    bool logging = true;
    for (;;) {
        double beta = 0, side = 0;
        if (!AskTwoValues(QStringLiteral("Poligon (kąty lewe)"), kMeasured, QStringLiteral("Kąt"),
                          QStringLiteral("Bok (m)"), in.TraverseAngle, in.TraverseSide, beta, side))
            break;
        // The next step goes on from these computed values, not from the rounded texts in the
        // dialog, so rounding does not add up along the traverse.
        TraverseStep(az, x, y, AngleToRadians(Cfg.jk, beta), ToPlane(side, X1, Y1));
        if (!ProposePoint(x, y, false))
            break;
        if (construction) {
            // The longer line covers the shorter one drawn before.
            construction->AddPoint(x, y);
            DrawLine(*construction, false);
        }
        if (!ToZentrix())
            continue;
        if (!run.OpenTables()) {
            logging = false;
            break;
        }
        if (!run.MasterWritten() && !run.Master(MasterRecord(QStringLiteral("PLG"), {PickFields(1, X1, Y1)}))) {
            logging = false;
            break;
        }
        if (!run.Detail({{QStringLiteral("NR"), station},
                         {QStringLiteral("F1"), beta},
                         {QStringLiteral("F2"), side},
                         {QStringLiteral("X"), x},
                         {QStringLiteral("Y"), y}})) {
            logging = false;
            break;
        }
        station = ProposedNumber();
        stationX = x;
        stationY = y;
    }
    // The last station closes the log.
    if (logging && run.MasterWritten())
        run.Detail({{QStringLiteral("NR"), station}, {QStringLiteral("X"), stationX}, {QStringLiteral("Y"), stationY}});
}

// The first pair of points becomes the base line and each later pair a cutting line. No TCalcRun
// is used here, since its end would select the pointer and stop the tool after one pair.
void LineIntersectionPick(double X1, double Y1, double X2, double Y2)
{
    if (PointDistance(X1, Y1, X2, Y2) == 0) {
        ShowError(kCoincident);
        return;
    }
    const QString next = QStringLiteral("Kliknij punkty prostej tnącej");
    if (!baseLine) {
        baseLine = NewConstructionLine(X1, Y1, X2, Y2);
        SetHintPanelText(next);
        return;
    }
    std::unique_ptr<T_Line> cutting = NewConstructionLine(X1, Y1, X2, Y2);
    // However this cutting line ends, the tool waits for the next one.
    struct TNext {
        std::unique_ptr<T_Line>& Cutting;
        const QString& Hint;
        ~TNext()
        {
            EraseLine(Cutting);
            // Erasing the cutting line redraws the picture from the map, which does not hold the
            // base line, so it has to be drawn again.
            if (baseLine)
                DrawLine(*baseLine, false);
            SetHintPanelText(Hint);
        }
    } again{cutting, next};

    const T_Line& base = *baseLine;
    const T_Real_Point p1 = base.GetPoint(0), p2 = base.GetPoint(1);
    double x = 0, y = 0;
    // Parallel lines have no crossing; the user is told, and the base line stays for another
    // cutting line.
    if (!StraightLinesCrossing(p1.X, p1.Y, p2.X, p2.Y, X1, Y1, X2, Y2, x, y)) {
        ShowError(kNoSolution);
        return;
    }
    ProposePoint(x, y, true);
    if (!ToZentrix() || !OpenMeasurementTables())
        return;
    // The tables are open for one record only and close on each way out. This object is destroyed
    // before the one above, so they close before the screen is put right.
    struct TClose {
        ~TClose() { CloseMeasurementTables(); }
    } close;
    // Points 1 and 2 are the ends of the base line, 3 and 4 those of the cutting line.
    ParadoxTable::Values m = MasterRecord(QStringLiteral("PPR"), {PickFields(1, p1.X, p1.Y), PickFields(2, p2.X, p2.Y),
                                                                  PickFields(3, X1, Y1), PickFields(4, X2, Y2)});
    m.append({QStringLiteral("Nr1"), ProposedNumber()});
    if (MeasTables().AppendMaster(m) < 0)
        ShowError(MeasTables().ErrorText());
}

void DistanceSumPick(double X1, double Y1, double X2, double Y2)
{
    const double e = TerrainDistance(Cfg.Strefa65, X1, Y1, X2, Y2);
    // Adds the distance before formatting, so the sum shown can differ in its last digit from the
    // sum of the distances shown.
    distanceSum += e;
    SetHintPanelText(QStringLiteral("Odległość") + QStringLiteral(" = ") + FormatCoord(e) + QStringLiteral(", ")
                     + QStringLiteral("Suma odl") + QStringLiteral(" = ") + FormatCoord(distanceSum));
}

double DistanceSum()
{
    return distanceSum;
}
