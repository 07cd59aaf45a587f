// The print dialog's view commands: defining, restoring, saving and
// loading views, and the views file written with the map.
#include "print/PrintSupport.h"

#include "document/io/Storage.h"
#include "print/window/PrintDialogSupport.h"
#include "print/PrintViews.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>

class PrintViewDialogTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0254 / 96;
        dlg = ShowPrintDialog(TPrintDlgServices{}, QSize(1000, 700));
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
