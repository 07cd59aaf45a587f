/*
 * Checks that InsertSheetFrame cuts one map sheet, given by its name, out of the open map and puts
 * it into a frame whose labels describe that sheet. MakeMap prepares the map with a point IN on
 * the sheet and a point OUT beyond its edge, so looking both up afterwards tells a finished cut
 * from an untouched map. Successful runs are checked for coordinates, frame edge and labels;
 * refused, failed or cancelled ones must leave the objects as they were. The last test takes the
 * same path through the command-line tool, in separate processes.
 */
#include "MainFormFixture.h"

#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "geodesy/core/SheetNames.h"
#include "geodesy/sheets/SheetFrame.h"
#include "ui/Menus.h"

#include <QFileInfo>
#include <QImage>
#include <cmath>

namespace {

// X grows up the sheet and Y to the right, as the neighbour rectangles in the first test show: the
// upper sheet starts at MaxX, the right one at MaxY.
struct TRect {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// Null when the number is not on the map. The cast relies on FindPoint finding free points only. A
// pointer from here must not be kept across a cut, which loads another map.
T_Free_Point* FindFree(const QString& number)
{
    int index = 0;
    return MapObjects->FindPoint(number, index) ? static_cast<T_Free_Point*>(MapObjects->GetItems(index)) : nullptr;
}

// Gives the text of the first label with this key. A missing label comes back as a marker, so it
// can be told from one with an empty text.
QString Label(const QString& key)
{
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otText && static_cast<T_Text*>(n)->AttrName == key)
            return static_cast<T_Text*>(n)->Text;
    return QStringLiteral("<none>");
}

class SheetFrameTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        home->CopyShippedData();
    }
    void TearDown() override
    {
        // The hook is global; clearing it here keeps a test that stops early from breaking the
        // saves of the next one.
        SaveFaultForTests = nullptr;
        MainFormTest::TearDown();
    }

    // A map with one point inside the sheet holding (x, y) and one outside;
    // the sheet's name and rectangle.
    QString MakeMap(int system, int scale, double x, double y, TRect& r)
    {
        // The first test calls this repeatedly, so the frame left by the previous round has to go
        // first.
        MapObjects->RemoveList();
        // InsertSheetFrame is not given a system, only a name; it judges that name by this
        // setting.
        Cfg.Strefa65 = system;
        MapViewport->Scale = scale;
        const QString name = PointSheetName(system, scale, x, y);
        EXPECT_TRUE(SheetNameToRect(system, name, r.MinX, r.MinY, r.MaxX, r.MaxY)) << name.toStdString();
        MapObjects->Add(new T_Free_Point(QStringLiteral("IN"), x, y, 0, QString(), 0, clBlack));
        // Measured from the sheet's own edge, so the point lies outside at any scale.
        MapObjects->Add(new T_Free_Point(QStringLiteral("OUT"), r.MaxX + 3000, y, 0, QString(), 0, clBlack));
        return name;
    }
};

// Two systems at four scales make eight cuts. The second place is given relative to its zone's
// origin, which has to be fetched first.
TEST_F(SheetFrameTest, CutsTheSheetIntoTheFrameWithItsLabels)
{
    Start();
    double ox = 0, oy = 0;
    ASSERT_TRUE(Sheet65ZoneOrigin(1, ox, oy));
    struct Case {
        int System;
        double X, Y;
    };
    const Case places[] = {{7, 5790100.5, 7500150.25}, {1, ox - 20123.5, oy + 30456.25}};
    for (const Case& c : places) {
        for (int scale : {500, 1000, 2000, 5000}) {
            SCOPED_TRACE(testing::Message() << "system " << c.System << " scale " << scale);
            TRect r;
            const QString name = MakeMap(c.System, scale, c.X, c.Y, r);
            // The loader replaces the open map, so the checks below read the new one and look the
            // points up again by number.
            ASSERT_TRUE(InsertSheetFrame(name, [](const QString& t) { return LoadMapFile(t); }));
            EXPECT_EQ(MapViewport->Scale, scale);
            EXPECT_EQ(Cfg.Strefa65, c.System);
            // The cut keeps its coordinates; what lay outside stays out.
            T_Free_Point* in = FindFree(QStringLiteral("IN"));
            ASSERT_NE(in, nullptr);
            // Compared exactly: the cut goes through a file, and saving and loading must not
            // change a coordinate.
            EXPECT_EQ(in->X, c.X);
            EXPECT_EQ(in->Y, c.Y);
            EXPECT_EQ(FindFree(QStringLiteral("OUT")), nullptr);
            // The frame's sheet edge lies on the sheet's rectangle.
            const T_Line* edge = nullptr;
            // The sheet edge is recognised by its width of 3.0.
            for (T_Node* n : *MapObjects)
                if (n->TypeTag() == otLine && static_cast<T_Line*>(n)->Width == 3.0)
                    edge = static_cast<T_Line*>(n);
            ASSERT_NE(edge, nullptr);
            ASSERT_EQ(edge->Count(), 5);
            // Each corner must take both its X and its Y from the sheet's limits; the fifth point
            // is not looked at.
            for (int i = 0; i < 4; ++i) {
                const T_Real_Point p = edge->GetPoint(i);
                EXPECT_TRUE(std::fabs(p.X - r.MinX) < 1e-6 || std::fabs(p.X - r.MaxX) < 1e-6) << p.X;
                EXPECT_TRUE(std::fabs(p.Y - r.MinY) < 1e-6 || std::fabs(p.Y - r.MaxY) < 1e-6) << p.Y;
            }
            EXPECT_EQ(Label(QStringLiteral("#godlo")), name);
            EXPECT_EQ(Label(QStringLiteral("#minx")), QString::asprintf("%0.0f", r.MinX));
            EXPECT_EQ(Label(QStringLiteral("#miny")), QString::asprintf("%0.0f", r.MinY));
            EXPECT_EQ(Label(QStringLiteral("#maxx")), QString::asprintf("%0.0f", r.MaxX));
            EXPECT_EQ(Label(QStringLiteral("#maxy")), QString::asprintf("%0.0f", r.MaxY));
            EXPECT_EQ(Label(QStringLiteral("#g_skal")), QStringLiteral("1:") + QString::number(scale));
            // Each neighbour is a sheet of the same scheme touching this one
            // on its side.
            struct Side {
                const char* Key;
                TRect Expected;
            };
            // For a sheet from (0, 0) to (500, 800), h is 500 and w is 800: the upper neighbour is
            // (500, 0) to (1000, 800) and the right one (0, 800) to (500, 1600).
            const double h = r.MaxX - r.MinX, w = r.MaxY - r.MinY;
            const Side sides[] = {
                {"#g_up", {r.MaxX, r.MinY, r.MaxX + h, r.MaxY}},
                {"#g_down", {r.MinX - h, r.MinY, r.MinX, r.MaxY}},
                {"#g_left", {r.MinX, r.MinY - w, r.MaxX, r.MinY}},
                {"#g_righ", {r.MinX, r.MaxY, r.MaxX, r.MaxY + w}},
            };
            for (const Side& s : sides) {
                const QString n = Label(QString::fromLatin1(s.Key));
                TRect got;
                // The neighbour's name is turned back into a rectangle, so the check rests on
                // where the sheet lies and not on how its name is spelt.
                ASSERT_TRUE(SheetNameToRect(c.System, n, got.MinX, got.MinY, got.MaxX, got.MaxY))
                    << s.Key << " " << n.toStdString();
                EXPECT_NEAR(got.MinX, s.Expected.MinX, 1e-6) << s.Key;
                EXPECT_NEAR(got.MinY, s.Expected.MinY, 1e-6) << s.Key;
                EXPECT_NEAR(got.MaxX, s.Expected.MaxX, 1e-6) << s.Key;
                EXPECT_NEAR(got.MaxY, s.Expected.MaxY, 1e-6) << s.Key;
            }
            // The cut is left in the writable MAPY folder.
            EXPECT_TRUE(QFileInfo::exists(home->File(QStringLiteral("MAPY/~wycinek.tvd"))));
        }
    }
}

// Three systems with three names each: one made for system 7, one for zone 2, and one asked of the
// system itself. Each of the nine calls must show the message, return false and leave the map
// alone.
TEST_F(SheetFrameTest, SystemsWithoutSheetRectanglesRefuseEveryName)
{
    Start();
    TRect r;
    const QString name2000 = MakeMap(7, 500, 5790100, 7500150, r);
    double ox = 0, oy = 0;
    ASSERT_TRUE(Sheet65ZoneOrigin(2, ox, oy));
    const QString name65 = PointSheetName(2, 500, ox - 5000, oy + 5000);
    const int objects = MapObjects->Count();
    bool opened = false;
    for (int system : {6, 8, 9}) {
        Cfg.Strefa65 = system;
        for (const QString& name : {name2000, name65, PointSheetName(system, 500, 5790100, 7500150)}) {
            prompt.ExpectMessage(QStringLiteral("Niepoprawne godło (czy w Opcjach jest ustawiona prawidłowa strefa?)"));
            // The assignment doubles as the return value: a loader that is called at all leaves
            // its mark in opened.
            EXPECT_FALSE(InsertSheetFrame(name, [&](const QString&) { return opened = true; })) << system;
        }
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(MapObjects->Count(), objects);
}

TEST_F(SheetFrameTest, CutThatCannotBeWrittenLeavesTheMapOpen)
{
    Start();
    TRect r;
    const QString name = MakeMap(7, 500, 5790100, 7500150, r);
    const int objects = MapObjects->Count();
    // Makes the save fail at the step that creates the file, so there is no cut to load and the
    // loader must not run.
    SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::CreateFile; };
    bool opened = false;
    prompt.ExpectMessage(QStringLiteral("Błąd podczas zapisu danych do pliku !"));
    EXPECT_FALSE(InsertSheetFrame(name, [&](const QString&) { return opened = true; }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_NE(FindFree(QStringLiteral("OUT")), nullptr);
}

TEST_F(SheetFrameTest, ModifiedMapAsksBeforeTheFrameReplacesIt)
{
    Start();
    TRect r;
    const QString name = MakeMap(7, 1000, 5790100, 7500150, r);
    MapModified = true;
    const int objects = MapObjects->Count();
    // The name is asked first, then the question about the changed map; Cancel there must keep
    // both the objects and the modified flag.
    prompt.ExpectInput(QStringLiteral("Podaj godło arkusza"), name)
        .ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Cancel);
    form->Menus->Click(QStringLiteral("Wstawwramkmapyzas1"));
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_NE(FindFree(QStringLiteral("OUT")), nullptr);
    EXPECT_TRUE(MapModified);

    // Because the cancelled round left the map modified, the same two questions come again;
    // answering No lets the frame replace it.
    prompt.ExpectInput(QStringLiteral("Podaj godło arkusza"), name)
        .ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    form->Menus->Click(QStringLiteral("Wstawwramkmapyzas1"));
    EXPECT_EQ(FindFree(QStringLiteral("OUT")), nullptr);
    EXPECT_NE(FindFree(QStringLiteral("IN")), nullptr);
    EXPECT_EQ(Label(QStringLiteral("#godlo")), name);
    // The frame is a new map: the template is never written over.
    EXPECT_NE(QFileInfo(MapFileName).fileName(), QStringLiteral("mapa_zas.tvd"));
    EXPECT_EQ(QFileInfo(MapFileName).fileName(), QStringLiteral("beznazwy.tvd"));
}

} // namespace

namespace {

// The headless tool on the sample map: the 2000-system 1:500 sheet holding
// the map's centre, cut into the frame and drawn.
TEST_F(SheetFrameTest, ToolCutsTheSampleMapIntoTheFrame)
{
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    ASSERT_TRUE(QFileInfo::exists(sample));
    // Loaded here only to learn the view's extent, whose midpoint picks the sheet; the tool reads
    // the file for itself.
    ASSERT_TRUE(LoadMapFile(sample));
    const QString name = PointSheetName(7, 500, (MapViewport->minxv + MapViewport->maxxv) / 2,
                                        (MapViewport->minyv + MapViewport->maxyv) / 2);
    ASSERT_FALSE(name.isEmpty());
    const QString out = home->File(QStringLiteral("frame.tvd"));
    // Starts at -1, so an exit code that is never filled in cannot pass for success.
    int code = -1;
    RunCommand(ToolPath(), {QStringLiteral("sheet-frame"), sample, name, out, QStringLiteral("--system"), QStringLiteral("7")},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    const QString dump = QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("dump"), out, QStringLiteral("--objects")},
                                                      QByteArray(), &code));
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"") + name + QLatin1Char('"')));
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"1:500\"")));
    // Every label was filled.
    EXPECT_FALSE(dump.contains(QStringLiteral("text=\"#")));
    // The labels and the cut are drawn.
    const QString png = home->File(QStringLiteral("frame.png"));
    RunCommand(ToolPath(), {QStringLiteral("render"), out, png, QStringLiteral("--size"), QStringLiteral("600x400")},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    // Counts the pixels that are not white, with alpha masked off; 500 of the 240000 in a 600 by
    // 400 image is enough to rule out a blank picture.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(drawn, 500);
}

} // namespace
