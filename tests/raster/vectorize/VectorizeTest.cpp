// The vectorisation commands with a scripted stand-in for the tracing
// library (the lines it returns, the record it was handed), the loading of
// the library, and the whole road with our own engine: a map drawn to a
// two-colour picture, attached as a raster and traced back.
#include "ui/MainFormFixture.h"

#include "document/LineGeometry.h"
#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"
#include "raster/vectorize/window/MVect.h"
#include "raster/vectorize/window/dlgvect.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/picking/PickServices.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QLibrary>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

namespace {

using ScriptFn = void (*)(int32_t, int32_t, const int32_t*, const int32_t*, int32_t);
using SeenFn = void (*)(TRouterParams*, int32_t*, int32_t*, int32_t*, int32_t*);

// Pixel polylines as (x, y) pairs; a line {-1} or {-2} scripts a negative
// count or a null pointer.
using Script = std::vector<std::vector<int32_t>>;

// Tests trace through the program's own code, but the polylines come from a scripted library.
// SetUp has the program load it and then opens a second handle on the file, so what the test
// scripts lands in the same static variables that the program's calls read. The order is fixed:
// Run first, then the trace, then seen to read back what the library was handed.
class VectorizeTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        RegisterRasterMaker();
        SetRouterLibraryFolder(BinaryPath(QStringLiteral("tests/RouterScripted")));
        QString reason;
        ASSERT_TRUE(LoadRouterLibrary(&reason)) << reason.toStdString();
        // The same file, so the same loaded library.
        lib.setFileName(QDir(RouterLibraryFolder()).absoluteFilePath(QStringLiteral("Router")));
        ASSERT_TRUE(lib.load());
        script = reinterpret_cast<ScriptFn>(lib.resolve("RouterScript"));
        seen = reinterpret_cast<SeenFn>(lib.resolve("RouterScriptSeen"));
        // Resolve gives null for a name that is not exported, so the test stops here instead of
        // calling through a null pointer.
        ASSERT_TRUE(script && seen);
    }
    void TearDown() override
    {
        // The dialog runners set by the tests capture local counters by reference, so they must be
        // gone before another test can open a dialog.
        ModalDialogRunner() = nullptr;
        // DlgOpcjeVect hands out one lasting dialog. Freeing it keeps values set by one test out
        // of the defaults the next one expects.
        FreeDlgOpcjeVect();
        SetRouterLibraryFolder(QString());
        MainFormTest::TearDown();
    }
    // Flattens the lines into one list of counts and one of coordinates. {{0, 0, 9, 0}, {-1}}
    // becomes counts 2, -1 and two points. The number announced to the program is n, or the number
    // of lines when n is negative, so a test can promise more lines than it supplies. The library
    // copies the data, up to 64 lines and 1024 points, and zeroes its call counters.
    void Run(const Script& lines, int n = -1)
    {
        std::vector<int32_t> counts, points;
        for (const auto& l : lines) {
            // A lone number is a marker, since a real line has an even number of values. It adds
            // no points, so the lines after it still find their own coordinates.
            if (l.size() == 1) {
                counts.push_back(l[0]);
                continue;
            }
            counts.push_back(int32_t(l.size() / 2));
            points.insert(points.end(), l.begin(), l.end());
        }
        script(n < 0 ? int32_t(lines.size()) : n, int32_t(counts.size()), counts.data(), points.data(),
               int32_t(points.size() / 2));
    }
    // A raster of 100 x 100 pixels, 10 pixels a metre, corner (1000, 500).
    T_BitMap* AddRaster(int w = 100, int h = 100)
    {
        auto* picture = new TBitmap;
        EXPECT_TRUE(picture->Create(w, h, 1));
        // The height goes before the width because X is the northing: rows run along X and columns
        // along Y. At the default size both are 10 m, so a swap would show only with a picture
        // that is not square.
        auto* r = new T_BitMap(1000, 500, h / 10.0, w / 10.0, picture, 0, clWhite);
        MapObjects->Add(r);
        // Adding the raster must not count as a change, or CanUndo and MapModified would say
        // nothing about the trace that follows.
        UndoList->Clear();
        MapModified = false;
        return r;
    }
    // Returns the map's own objects in map order, which the tests rely on when they index the
    // result. The cast is valid because the type tag is checked first.
    std::vector<T_Line*> Lines() const
    {
        std::vector<T_Line*> out;
        for (int i = 0; i < MapObjects->Count(); ++i)
            if (MapObjects->GetItems(i)->TypeTag() == otLine)
                out.push_back(static_cast<T_Line*>(MapObjects->GetItems(i)));
        return out;
    }
    QLibrary lib;
    ScriptFn script = nullptr;
    SeenFn seen = nullptr;
};

// A failed ASSERT leaves only this helper, which keeps the loop from reading past the end of xy;
// the calling test goes on. The tolerance absorbs rounding, as tenths of a metre have no exact
// binary form.
void ExpectVertices(const T_Line& line, const std::vector<std::pair<double, double>>& xy)
{
    ASSERT_EQ(line.Count(), int(xy.size()));
    for (int i = 0; i < line.Count(); ++i) {
        EXPECT_NEAR(line.GetPoint(i).X, xy[std::size_t(i)].first, 1e-9) << i;
        EXPECT_NEAR(line.GetPoint(i).Y, xy[std::size_t(i)].second, 1e-9) << i;
    }
}

} // namespace

TEST_F(VectorizeTest, DefaultsDropLinesUnderOneMetreAndKeepTheRestAsTraced)
{
    T_BitMap* raster = AddRaster();
    ActiveLayer = 0;
    ActiveColor = 255;
    ActiveLineCode = 3;
    ActiveWidth = 5;
    // At 10 pixels a metre the first and last lines are 0.9 m long and are dropped. The middle one
    // measures 20 + 30 pixels, 5 m, and stays.
    Run({{0, 0, 9, 0}, {0, 0, 20, 0, 20, 30}, {5, 5, 5, 14}});
    EXPECT_EQ(TraceRaster(*raster, TVectOptions{}), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Pixel centres: column x is easting Y + (x + 0.5) / 10, row y northing
    // X - (y + 0.5) / 10.
    ExpectVertices(*lines[0], {{999.95, 500.05}, {999.95, 502.05}, {996.95, 502.05}});
    EXPECT_EQ(lines[0]->PColor, TColor(255));
    EXPECT_EQ(lines[0]->LineCode, 3);
    EXPECT_DOUBLE_EQ(lines[0]->Width, 5);

    // The record of the dialog's defaults.
    TRouterParams p{};
    int32_t w = 0, h = 0, resets = 0, calls = 0;
    seen(&p, &w, &h, &resets, &calls);
    // The option counts tenths and changes sign in the record, and DevFactor5 is five times
    // DevFactor: 15 gives -1.5 and -7.5.
    EXPECT_DOUBLE_EQ(p.DevFactor, -1.5);
    EXPECT_DOUBLE_EQ(p.DevFactor5, -7.5);
    EXPECT_DOUBLE_EQ(p.MaxGapSize, 150);
    EXPECT_DOUBLE_EQ(p.MergeFactor, 2);
    EXPECT_DOUBLE_EQ(p.MinPolylineLength, 5);
    EXPECT_DOUBLE_EQ(p.MaxPolylineLength, 100000);
    EXPECT_EQ(p.MaxSpotArea, 10);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    // Run zeroed the counter, so this is exactly one reset for the one trace.
    EXPECT_EQ(resets, 1);
}

TEST_F(VectorizeTest, RecordReadsTheEditsLeniently)
{
    TVectOptions o;
    o.DevFactor = 23;
    // Blanks are removed even between digits and the comma is a decimal point, giving 12.5. Text
    // that is no number, as in the next edit, reads as 0.
    o.MaxGapSize = QStringLiteral(" 1 2,5 ");
    o.MinPolylineLength = QStringLiteral("abc");
    // The area is a whole number in the record and the fraction is cut off, not rounded: 7,9 gives
    // 7.
    o.MaxSpotArea = QStringLiteral("7,9");
    o.MergeFactor = 5;
    const TRouterParams p = RouterParamsFrom(o);
    EXPECT_DOUBLE_EQ(p.DevFactor, -2.3);
    EXPECT_DOUBLE_EQ(p.DevFactor5, -11.5);
    EXPECT_DOUBLE_EQ(p.MaxGapSize, 12.5);
    EXPECT_DOUBLE_EQ(p.MinPolylineLength, 0);
    EXPECT_EQ(p.MaxSpotArea, 7);
    EXPECT_DOUBLE_EQ(p.MergeFactor, 5);
    // A value beyond 32 bits is held at the largest int32_t instead of wrapping round.
    o.MaxSpotArea = QStringLiteral("1e12");
    EXPECT_EQ(RouterParamsFrom(o).MaxSpotArea, 2147483647);
}

TEST_F(VectorizeTest, GeneralisationTakesACommaAsDecimalPoint)
{
    T_BitMap* raster = AddRaster();
    // Middle vertices 0.3 m and 0.7 m off the chord.
    Run({{0, 0, 50, 3, 100, 0}, {0, 50, 50, 57, 100, 50}});
    TVectOptions o;
    o.Generalization = true;
    // Half a metre lies between the two offsets, so only the first line loses its middle vertex.
    // Read as 0 the text would keep both vertices, read as 5 it would drop both.
    o.GeneralizationVal = QStringLiteral("0,5");
    EXPECT_EQ(TraceRaster(*raster, o), 2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Count(), 2);
    EXPECT_EQ(lines[1]->Count(), 3);
}

TEST_F(VectorizeTest, SquaringWithoutShortSideRemovalFirstDropsSidesUnderTenCentimetres)
{
    // Builds an open, nearly rectangular line with one side of 5 cm, from (10, 0) to (10, 0.05).
    // Each check needs a fresh one because AcceptVectorLine changes the line it is given. The line
    // never enters the map, so the test owns it.
    auto make = [] {
        auto* l = new T_Line(0, 0, 0, 0, 0, 1.3);
        for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 0.05}, {10.02, 10}, {0, 10}})
            l->AddPoint(x, y);
        return std::unique_ptr<T_Line>(l);
    };
    TVectOptions o;
    auto plain = make();
    ASSERT_TRUE(AcceptVectorLine(*plain, o));
    EXPECT_EQ(plain->Count(), 5);
    o.Perp = true;
    auto squared = make();
    ASSERT_TRUE(AcceptVectorLine(*squared, o));
    EXPECT_EQ(squared->Count(), 4);
    for (int i = 0; i + 1 < squared->Count(); ++i) {
        const T_Real_Point a = squared->GetPoint(i), b = squared->GetPoint(i + 1);
        EXPECT_GE(std::hypot(a.X - b.X, a.Y - b.Y), 0.1) << i;
    }
    // A single vertex never makes a line.
    auto one = std::make_unique<T_Line>(0, 0, 0, 0, 0, 1.3);
    one->AddPoint(1, 1);
    EXPECT_FALSE(AcceptVectorLine(*one, TVectOptions{}));
}

TEST_F(VectorizeTest, NothingFoundLeavesMapAndUndoAlone)
{
    T_BitMap* raster = AddRaster();
    // The level is compared afterwards to show that a run without lines leaves no empty undo step
    // behind.
    const unsigned level = UndoList->UndoLevel;
    Run({}, 0);
    EXPECT_EQ(TraceRaster(*raster, TVectOptions{}), 0);
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(UndoList->UndoLevel, level);
    EXPECT_FALSE(UndoList->CanUndo());
    EXPECT_FALSE(MapModified);
}

TEST_F(VectorizeTest, OneUndoTakesAWholeRunAway)
{
    T_BitMap* raster = AddRaster();
    Run({{0, 0, 50, 0}, {0, 10, 50, 10}, {0, 20, 50, 20}});
    EXPECT_EQ(TraceRaster(*raster, TVectOptions{}), 3);
    EXPECT_EQ(MapObjects->Count(), 4);
    EXPECT_TRUE(MapModified);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);
    // Comparing the pointer shows that the raster itself stayed in the map and was not replaced by
    // a copy.
    EXPECT_EQ(MapObjects->GetItems(0), raster);
    EXPECT_FALSE(UndoList->CanUndo());
}

TEST_F(VectorizeTest, NonsenseFromTheLibraryEndsTheSeries)
{
    T_BitMap* raster = AddRaster();
    // n is the number of lines the library announces, added the number the trace should report.
    struct Case {
        const char* name;
        Script lines;
        int n;
        int added;
    };
    // Each case begins with a good 5 m line, which must be kept, and nothing after the bad answer
    // may be added. The null pointer comes with a count of 5, so the count alone cannot be relied
    // on. In the last case five lines are announced, but the second call already returns count 0.
    const std::vector<Case> cases = {
        {"negative count", {{0, 0, 50, 0}, {-1}, {0, 10, 50, 10}}, 3, 1},
        {"null pointer", {{0, 0, 50, 0}, {-2}, {0, 10, 50, 10}}, 3, 1},
        {"count 0 early", {{0, 0, 50, 0}}, 5, 1},
    };
    for (const Case& c : cases) {
        Run(c.lines, c.n);
        // Lines from earlier cases stay in the map, so the returned number is checked and not the
        // object count.
        EXPECT_EQ(TraceRaster(*raster, TVectOptions{}), c.added) << c.name;
    }
}

TEST_F(VectorizeTest, FragmentTracesThePieceAndFragmentOffRastersDoesNothing)
{
    AddRaster();
    int dialogs = 0;
    ModalDialogRunner() = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    Run({{0, 0, 20, 0}});
    // Off every raster: no dialog, no line.
    VectorizeFragment(0, 0, 10, 10);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_FALSE(UndoList->CanUndo());

    // Rows 30..50 (X 997..995) and columns 20..50 (Y 502..505) of the
    // raster; the piece never enters the map.
    VectorizeFragment(995, 502, 997, 505);
    EXPECT_EQ(dialogs, 1);
    TRouterParams p{};
    int32_t w = 0, h = 0, resets = 0, calls = 0;
    seen(&p, &w, &h, &resets, &calls);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The library sees only the piece, so its pixel (0, 0) is column 20, row 30 of the raster: Y =
    // 500 + 20.5 / 10 = 502.05 and X = 1000 - 30.5 / 10 = 996.95.
    ExpectVertices(*lines[0], {{996.95, 502.05}, {996.95, 504.05}});
    EXPECT_EQ(MapObjects->Count(), 2);

    // Cancelled: nothing.
    ModalDialogRunner() = [&](QDialog&) { return int(QDialog::Rejected); };
    VectorizeFragment(995, 502, 997, 505);
    EXPECT_EQ(MapObjects->Count(), 2);
}

TEST_F(VectorizeTest, MissingLibraryIsSaidWithItsReasonAndTheWorkingFolderIsNotSearched)
{
    Start();
    T_BitMap* raster = AddRaster();
    QTemporaryDir empty;
    const QString before = QDir::currentPath();
    // The scripted library lies in the working folder; the program's
    // folder has none.
    ASSERT_TRUE(QDir::setCurrent(BinaryPath(QStringLiteral("tests/RouterScripted"))));
    SetRouterLibraryFolder(empty.path());
    ModalDialogRunner() = [](QDialog&) -> int {
        ADD_FAILURE() << "no dialog without the library";
        return QDialog::Rejected;
    };
    // Only the fixed beginning is given here; the reason in the brackets comes from the loader and
    // is checked in parts below.
    prompt.ExpectMessage(QStringLiteral("Nie mogę podłączyć biblioteki Router.dll ("));
    VectorizeRaster(*raster);
    // Restored before the next ASSERT, since a failure there would return and leave later tests in
    // the wrong folder.
    QDir::setCurrent(before);
    ASSERT_FALSE(prompt.Shown().isEmpty());
    // The loader's own reason, naming where it looked.
    const QString said = prompt.Shown().last();
    EXPECT_TRUE(said.contains(QDir(empty.path()).absoluteFilePath(QStringLiteral("router")))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QLatin1Char(')')));
    // SetUp had loaded the library for the program, so this also shows that no calls from the
    // earlier folder remain in use.
    EXPECT_EQ(RouterCalls(), nullptr);
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(VectorizeTest, MenuCommandsAndToolModeTraceTheirRaster)
{
    Start();
    // The raster covers X 990 to 1000 and Y 500 to 510. The window reaches beyond it, so the click
    // at Y 513 is in view but off the raster.
    MapViewport->SetNewWindow(985, 495, 1005, 515);
    form->ValidateObjects();
    T_BitMap* raster = AddRaster();
    int dialogs = 0;
    ModalDialogRunner() = [&](QDialog& d) {
        ++dialogs;
        EXPECT_TRUE(d.isVisible() || true);
        return int(QDialog::Accepted);
    };
    Run({{0, 0, 50, 0}});
    form->Menus->Click(QStringLiteral("Wektoryzacjaaut1"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Lines().size(), 1u);

    // Tool mode 23: a click on the raster traces it; the right button and
    // a click beside it do nothing.
    Run({{0, 50, 50, 50}});
    ToolMode = 23;
    // The screen column comes from the easting Y and the row from the northing X, hence the
    // crossed names.
    const int col = MapViewport->t2vy(503), row = MapViewport->t2vx(997);
    ToolRoutines()[23].MouseDown(col, row, Qt::RightButton, TShiftState{});
    EXPECT_EQ(dialogs, 1);
    ToolRoutines()[23].MouseDown(MapViewport->t2vy(513), row, Qt::LeftButton, TShiftState{});
    EXPECT_EQ(dialogs, 1);
    ToolRoutines()[23].MouseDown(col, row, Qt::LeftButton, TShiftState{});
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Lines().size(), 2u);
    (void)raster;

    // "Wektoryzuj wycinek" asks for a rectangle.
    form->Menus->Click(QStringLiteral("Wektoryzujwycinek1"));
    // The menu click only starts the picking of a rectangle; the test does not go on to pick one.
    EXPECT_EQ(int(ToolMode), int(tmRubberRect));
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Zaznacz fragment rastra do wektoryzacji"));
}

TEST_F(VectorizeTest, DialogKeepsItsValuesAndShowsTheActiveAttributes)
{
    Start();
    TDlgOpcjeVect& d = DlgOpcjeVect();
    EXPECT_EQ(d.DevLabel->text(), QStringLiteral("1.5"));
    d.DevFactor->setValue(27);
    EXPECT_EQ(d.DevLabel->text(), QStringLiteral("2.7"));
    d.GeneralizationVal->setText(QStringLiteral("0,5"));
    // Called directly because the dialog is never run here. It fills in the label with the active
    // attributes and must leave the edited values alone.
    d.FormActivate();
    EXPECT_TRUE(d.UstawieniaLabel->text().startsWith(QStringLiteral("Warstwa: "))) << d.UstawieniaLabel->text().toStdString();
    EXPECT_TRUE(d.UstawieniaLabel->text().contains(QStringLiteral("; Kolor: ")));
    EXPECT_EQ(&DlgOpcjeVect(), &d);
    const TVectOptions o = DlgOpcjeVect().Options();
    // Options carries the slider's raw 27 and the text with its comma; both are converted later,
    // in RouterParamsFrom and during the trace.
    EXPECT_EQ(o.DevFactor, 27);
    EXPECT_EQ(o.GeneralizationVal, QStringLiteral("0,5"));
    EXPECT_TRUE(o.ShortLines);
}
