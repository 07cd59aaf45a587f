// Print views: the table, the views file and the dialog's commands.
#include "PrintSupport.h"

#include "document/io/Storage.h"
#include "print/Pri_dlg.h"
#include "print/PrintViews.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>

namespace {

void WriteAll(const QString& File, const QByteArray& Bytes)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

TPrintView SampleView(int i)
{
    TPrintView v;
    v.Name = QStringLiteral("Arkusz żółty %1").arg(i);
    v.X = 5739847.25 + i;
    v.Y = 7512345.125 - i;
    v.Rotation = -12.5 * i;
    v.minx = 5739000.5;
    v.miny = 7512000;
    v.maxx = 5740000.75;
    v.maxy = 7513000;
    v.Portrait = i % 2 == 0;
    return v;
}

} // namespace

// The 23-character real against python's decimal reading of the same
// double.
TEST(PrintViewFile, RealFormMatchesPythonDecimal)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    const double values[] = {5739847.25, -0.5, 0, 1e-5, 1e20, -7512345.125, 123.456};
    QStringList args{QStringLiteral("-c"), QStringLiteral(
        "import sys\n"
        "from decimal import Decimal\n"
        "for a in sys.argv[1:]:\n"
        "    d = Decimal(float(a))\n"
        "    m, e = format(abs(d), '.14E').split('E')\n"
        "    e = 0 if d == 0 else int(e)\n"
        "    print(('-' if d < 0 else ' ') + m + 'E' + ('+' if e >= 0 else '-') + '%04d' % abs(e))\n")};
    for (double v : values)
        args << QString::number(v, 'g', 17);
    const QStringList expected = QString::fromLatin1(RunCommand(QStringLiteral("python3"), args)).split(
        QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), int(std::size(values)));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(FormatViewReal(values[i]), expected[int(i)]) << values[i];
        EXPECT_EQ(FormatViewReal(values[i]).size(), 23);
    }
    EXPECT_EQ(FormatViewReal(5739847.25), QStringLiteral(" 5.73984725000000E+0006"));
    EXPECT_EQ(FormatViewReal(-0.5), QStringLiteral("-5.00000000000000E-0001"));
}

// One view as the file lays it out: CR LF lines, the rotation before the
// window, the name in Windows-1250.
TEST(PrintViewFile, FileLayoutOfOneView)
{
    TPrintViews views;
    TPrintView v;
    v.Name = QStringLiteral("Łąka");
    v.X = 5739847.25;
    v.Y = -0.5;
    v.Rotation = 50;
    v.minx = 1;
    v.miny = 2;
    v.maxx = 3;
    v.maxy = 4;
    v.Portrait = true;
    ASSERT_TRUE(views.Add(v));
    const QByteArray expected = QByteArray("[VIEWS]\r\n1\r\n") + QByteArray("\xa3\xb9ka\r\n")
        + " 5.73984725000000E+0006\r\n-5.00000000000000E-0001\r\n 5.00000000000000E+0001\r\n"
          " 1.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n 3.00000000000000E+0000\r\n"
          " 4.00000000000000E+0000\r\nTRUE\r\n=\r\n";
    EXPECT_EQ(views.ToBytes(), expected);
}

TEST(PrintViewFile, SaveThenLoadGivesTheSameTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("widoki.txt"));
    TPrintViews views;
    for (int i = 0; i < 3; ++i)
        views.Add(SampleView(i));
    ASSERT_TRUE(views.SaveView(file));
    TPrintViews read;
    read.Add(SampleView(9));
    ASSERT_EQ(read.LoadViews(file), TPrintViews::TLoad::Loaded);
    ASSERT_EQ(read.ViewsCntr(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read.View(i), views.View(i)) << i;
}

// Only "FALSE" is landscape; names longer than 100 characters are cut.
TEST(PrintViewFile, FlagsAndLongNamesAsRead)
{
    auto file = [](const QByteArray& Flag, const QByteArray& Name) {
        return "[VIEWS]\r\n1\r\n" + Name + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n" + Flag + "\r\n=\r\n";
    };
    struct Case {
        QByteArray flag;
        bool portrait;
    };
    for (const Case& c : {Case{"FALSE", false}, Case{"false", true}, Case{"TRUE", true}, Case{"", true}}) {
        TPrintViews views;
        ASSERT_EQ(views.LoadFromBytes(file(c.flag, "a")), TPrintViews::TLoad::Loaded) << c.flag.constData();
        EXPECT_EQ(views.View(0).Portrait, c.portrait) << c.flag.constData();
        EXPECT_EQ(views.View(0).Rotation, 3);
        EXPECT_EQ(views.View(0).minx, 4);
    }
    TPrintViews views;
    ASSERT_EQ(views.LoadFromBytes(file("FALSE", QByteArray(120, 'n'))), TPrintViews::TLoad::Loaded);
    EXPECT_EQ(views.View(0).Name, QString(100, QLatin1Char('n')));
    // Bare LF lines read the same.
    ASSERT_EQ(views.LoadFromBytes(file("FALSE", "lf").replace("\r\n", "\n")), TPrintViews::TLoad::Loaded);
    EXPECT_EQ(views.View(0).Name, QStringLiteral("lf"));
}

// A file that is no views file is passed over; a damaged one is refused
// with a reason, the table unchanged either way.
TEST(PrintViewFile, BadFilesLeaveTheTable)
{
    const QByteArray view = "v\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nTRUE\r\n=\r\n";
    struct Case {
        QByteArray bytes;
        TPrintViews::TLoad result;
    };
    const Case cases[] = {
        {"[views]\r\n1\r\n" + view, TPrintViews::TLoad::NotViews},
        {"", TPrintViews::TLoad::NotViews},
        {" [VIEWS]\r\n1\r\n" + view, TPrintViews::TLoad::NotViews},
        {"[VIEWS]\r\n", TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\nx\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n-1\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n51\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n2147483647\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n2\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n1\r\n" + view.left(view.size() - 3), TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n1\r\nv\r\n1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n7\r\nTRUE\r\n=\r\n", TPrintViews::TLoad::Bad},
    };
    for (const Case& c : cases) {
        TPrintViews views;
        views.Add(SampleView(1));
        QString error;
        EXPECT_EQ(views.LoadFromBytes(c.bytes, &error), c.result) << c.bytes.constData();
        EXPECT_EQ(error.isEmpty(), c.result != TPrintViews::TLoad::Bad) << c.bytes.constData();
        ASSERT_EQ(views.ViewsCntr(), 1);
        EXPECT_EQ(views.View(0), SampleView(1));
    }
}

// No views, no file: an old one stays; a failed write keeps the old file
// whole.
TEST(PrintViewFile, NoViewsOrAFailedWriteKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("widoki.txt"));
    WriteAll(file, "old\r\n");
    TPrintViews views;
    EXPECT_TRUE(views.SaveView(file));
    EXPECT_EQ(ReadBytes(file), QByteArray("old\r\n"));
    views.Add(SampleView(0));
    QFile::setPermissions(file, QFile::ReadOwner);
    QString error;
    EXPECT_FALSE(views.SaveView(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(file), QByteArray("old\r\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(views.SaveView(file));
    EXPECT_TRUE(ReadBytes(file).startsWith("[VIEWS]\r\n1\r\n"));
}

class PrintViewDialogTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0254 / 96;
        dlg = std::make_unique<TPrintDlg>(nullptr, TPrintDlgServices{});
        dlg->setWindowState(Qt::WindowNoState);
        dlg->resize(1000, 700);
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dlg.reset();
        PrintFixture::TearDown();
    }
    void Define(const QString& Name)
    {
        prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), Name);
        dlg->DefineViewItem->trigger();
    }
    std::unique_ptr<TPrintDlg> dlg;
};

// Fifty views; the 51st and 52nd are refused with a message, and the
// chooser offers the fifty.
TEST_F(PrintViewDialogTest, PrintViewFiftyTwoDefinitions)
{
    for (int i = 0; i < 50; ++i)
        Define(QStringLiteral("w%1").arg(i));
    EXPECT_EQ(dlg->Views().ViewsCntr(), 50);
    for (int i = 0; i < 2; ++i) {
        prompt.ExpectMessage(QStringLiteral("50 widoków"));
        dlg->DefineViewItem->trigger();
    }
    EXPECT_EQ(dlg->Views().ViewsCntr(), 50);
    QString offered;
    DocumentHooks().ChooseOption = [&](const QString& Title, const QString& Options) {
        EXPECT_EQ(Title, QStringLiteral("Wybierz zapamiętany widok"));
        offered = Options;
        return -1;
    };
    dlg->RestoreViewItem->trigger();
    EXPECT_EQ(offered.split(QLatin1Char(';')).size(), 50);
    EXPECT_TRUE(offered.endsWith(QStringLiteral(";w49")));
}

// The name proposed is the view's number; the origin is read leniently;
// the window is the map's, not the preview's.
TEST_F(PrintViewDialogTest, PrintViewDefinitionTakesEditsAndMapWindow)
{
    MapViewport->SetNewWindow(100, 200, 300, 400);
    dlg->XEd->setText(QStringLiteral("5739847,25"));
    dlg->YEd->setText(QStringLiteral("nie liczba"));
    dlg->RotationEd->setText(QStringLiteral(" 12,5 "));
    Printer().setPageOrientation(QPageLayout::Landscape);
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QString(120, QLatin1Char('x')));
    dlg->DefineView();
    ASSERT_EQ(dlg->Views().ViewsCntr(), 1);
    const TPrintView& v = dlg->Views().View(0);
    EXPECT_EQ(v.Name, QString(100, QLatin1Char('x')));
    EXPECT_EQ(v.X, 5739847.25);
    EXPECT_EQ(v.Y, 0);
    EXPECT_EQ(v.Rotation, 12.5);
    EXPECT_EQ(v.minx, MapViewport->minx);
    EXPECT_EQ(v.maxy, MapViewport->maxy);
    EXPECT_FALSE(v.Portrait);
    // Cancel defines nothing.
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QStringLiteral("1"), false);
    dlg->DefineView();
    EXPECT_EQ(dlg->Views().ViewsCntr(), 1);
}

// Restoring sets the preview window, the edits and the orientation.
TEST_F(PrintViewDialogTest, PrintViewRestoreSetsPreviewEditsAndOrientation)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v.txt"));
    WriteAll(file, "[VIEWS]\r\n1\r\nA\r\n 5.73984725000000E+0006\r\n 1.25000000000000E+0001\r\n"
                   " 5.00000000000000E+0001\r\n 1.00000000000000E+0002\r\n 2.00000000000000E+0002\r\n"
                   " 3.00000000000000E+0002\r\n 4.00000000000000E+0002\r\nFALSE\r\n=\r\n");
    Printer().setPageOrientation(QPageLayout::Portrait);
    prompt.ExpectOpenFile(file);
    dlg->LoadViewsItem->trigger();
    ASSERT_EQ(dlg->Views().ViewsCntr(), 1);
    // Reading changes no preview.
    EXPECT_NE(dlg->XEd->text(), QStringLiteral("5739847.250"));
    dlg->RestoreViewItem->trigger();
    EXPECT_EQ(dlg->XEd->text(), QStringLiteral("5739847.250"));
    EXPECT_EQ(dlg->YEd->text(), QStringLiteral("12.500"));
    EXPECT_EQ(dlg->RotationEd->text(), QStringLiteral("50.0000"));
    EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);
    const T_Viewport& v = dlg->Preview().PreviewViewport();
    EXPECT_NEAR(v.minx, 100, 1e-6);
    EXPECT_NEAR(v.miny, 200, 1e-6);
    // The preview shows at least the view's window.
    EXPECT_GE(v.maxx, 300 - 1e-6);
    EXPECT_GE(v.maxy, 400 - 1e-6);
    EXPECT_EQ(PrintOriginX, 5739847.25);
}

// A damaged file gives a message and keeps the table; the menu's save
// writes the file the user names.
TEST_F(PrintViewDialogTest, PrintViewMenuSaveAndDamagedLoad)
{
    QTemporaryDir dir;
    Define(QStringLiteral("pierwszy"));
    const QString file = dir.filePath(QStringLiteral("zapis.txt"));
    prompt.ExpectSaveFile(file);
    dlg->SaveViewsItem->trigger();
    EXPECT_TRUE(ReadBytes(file).startsWith("[VIEWS]\r\n1\r\npierwszy\r\n"));
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    WriteAll(bad, "[VIEWS]\r\n7\r\nx\r\n");
    prompt.ExpectOpenFile(bad);
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowy plik widoków"));
    dlg->LoadViewsItem->trigger();
    ASSERT_EQ(dlg->Views().ViewsCntr(), 1);
    EXPECT_EQ(dlg->Views().View(0).Name, QStringLiteral("pierwszy"));
}

// The map save writes widoki.txt into the current folder while the dialog
// exists, and not after.
TEST_F(PrintViewDialogTest, PrintViewMapSaveWritesViewsFile)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    AddSquare(0, 0, 10);
    ASSERT_TRUE(SaveMapFile(dir.filePath(QStringLiteral("a.tvd")), MapFileVersion));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("widoki.txt"))));
    Define(QStringLiteral("mapa"));
    ASSERT_TRUE(SaveMapFile(dir.filePath(QStringLiteral("a.tvd")), MapFileVersion));
    EXPECT_TRUE(ReadBytes(dir.filePath(QStringLiteral("widoki.txt"))).startsWith("[VIEWS]\r\n1\r\nmapa\r\n"));
    QFile::remove(dir.filePath(QStringLiteral("widoki.txt")));
    dlg.reset();
    EXPECT_FALSE(DocumentHooks().SavePrintViews);
    ASSERT_TRUE(SaveMapFile(dir.filePath(QStringLiteral("a.tvd")), MapFileVersion));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("widoki.txt"))));
    QDir::setCurrent(old);
}
