// The hidden Edit menu's own commands: selection by attribute, finding
// texts and points, reversing lines (and resizing a selected embedded
// document), the map window as a picture, and the scale command's reload.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/DocumentHooks.h"
#include "document/Geometry.h"
#include "document/Settings.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/objects/Trtf.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "ui/FileDialog.h"
#include "ui/tables/Map_dlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/commands/OleCommands.h"
#include "ui/Paper.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "support/ObjectsOf.h"

#include <QClipboard>
#include <QComboBox>
#include <cmath>
#include <QGuiApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace paper;

namespace {

// Tests the Edit menu's commands on a real main window: selecting by attribute, finding texts and
// points, reversing lines, handling embedded documents, exporting the picture and changing the
// scale. The helpers put objects straight into the map without an undo step and clear the modified
// flag, so any later change of either comes from the command. A test then sets the active
// attributes or queues the dialog answers, clicks a menu item by name, and reads the Selected
// flags, the buttons or the drawn picture.
class EditCommandsTest : public MainFormTest {
protected:
    void TearDown() override
    {
        // Some runners capture a test's local variables by reference, so none may stay installed
        // after the test has ended.
        ModalDialogRunner() = nullptr;
        MainFormTest::TearDown();
    }

    // A window of 100 m by 100 m from (0, 0).
    void StartOnWindow()
    {
        Start();
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
    }

    template <class T>
    T* Add(T* Node)
    {
        // The flag is cleared after the adding, so a test can take MapModified as a sign of what
        // the command did.
        AddWithoutUndo(Node);
        MapModified = false;
        return Node;
    }

    // The text is always made black; a test that needs another colour sets PColor afterwards.
    T_Text* Text(double x, double y, const QString& s, unsigned layer = 0)
    {
        return Add(new T_Text(x, y, 0, HideBackgroundOff, TFont{}, s, layer, clBlack));
    }

    T_Free_Point* Point(const QString& nr, double x, double y, unsigned layer = 0)
    {
        return Add(new T_Free_Point(nr, x, y, 0, QString(), layer, clBlack));
    }

    // SetExtends comes after both points are in, so that the extents take in the whole line.
    T_Line* Line(double x1, double y1, double x2, double y2, double width = 1.3, unsigned layer = 0,
                 TColor color = clBlack, int code = 0)
    {
        auto* l = new T_Line(x1, y1, layer, color, code, width);
        l->AddPoint(x1, y1);
        l->AddPoint(x2, y2);
        l->SetExtends();
        return Add(l);
    }

    // Gives the type tags of the selected objects in map order, so the list serves both as a count
    // and as a check of kinds.
    QStringList SelectedKinds() const
    {
        QStringList s;
        for (T_Node* n : *MapObjects)
            if (n->Selected)
                s << QString::number(n->TypeTag());
        return s;
    }

    // The Delete button follows the selection, so its state tells whether the window was told that
    // something is selected.
    bool SthSelectedShown() const { return form->DeleteBtn->isEnabled(); }
};

// These empty classes only give the tests separate suite names; the set-up and helpers are the
// same for all four.
class MenuHandlers : public EditCommandsTest {};
class FindText : public EditCommandsTest {};
class FindPoint : public EditCommandsTest {};
class OleCommands : public EditCommandsTest {};

} // namespace

// ------------------------------------------------------------ selection

TEST_F(MenuHandlers, SelectionFamilyPicksByTheActiveAttributes)
{
    StartOnWindow();
    MapLayers->Add(new T_Layer(5, QStringLiteral("ukryta"), clBlack, 0, 1.3, 0, false));
    // The layer is hidden to tell apart the commands that pass over hidden objects from the one
    // that selects by layer.
    MapLayers->FindNumber(5)->Hide();
    T_Line* exact = Line(10, 10, 20, 20, 1.3);
    // The width differs from 1.3 by one ten-millionth, enough to fail an exact comparison but not
    // one with a tolerance.
    T_Line* near = Line(10, 30, 20, 40, 1.3000001);
    T_Line* styled = Line(30, 30, 40, 40, 2.5, 0, clBlack, 7);
    T_Line* hidden = Line(50, 50, 60, 60, 1.3, 5);
    T_Text* red = Text(70, 70, QStringLiteral("czerwony"));
    red->PColor = RGBColor(255, 0, 0);
    T_Line* redLine = Line(70, 10, 80, 20, 1.3, 0, RGBColor(255, 0, 0));
    T_Free_Point* point = Point(QStringLiteral("1"), 5, 5);
    auto* sym = Add(new T_Symbol(QString(), 40, 60, 0, 0, QStringLiteral("ABC"), 0, clBlack));
    auto* other = Add(new T_Symbol(QString(), 40, 70, 0, 0, QStringLiteral("ABCD"), 0, clBlack));

    ActiveWidth = 1.3;
    form->Menus->Click(QStringLiteral("Grubolinii1"));
    // Exactly 1.3 and shown: the hidden layer's line stays out.
    EXPECT_TRUE(exact->Selected);
    EXPECT_FALSE(near->Selected);
    EXPECT_FALSE(hidden->Selected);
    EXPECT_TRUE(redLine->Selected);
    EXPECT_TRUE(SthSelectedShown());

    // Each command clears what the previous one selected.
    ActiveLayer = 5;
    form->Menus->Click(QStringLiteral("Warstw1"));
    // Selecting by layer does reach the line on layer 5, which the selection by width left out.
    EXPECT_TRUE(hidden->Selected);
    EXPECT_FALSE(exact->Selected);
    EXPECT_EQ(SelectedKinds().size(), 1);

    ActiveColor = RGBColor(255, 0, 0);
    form->Menus->Click(QStringLiteral("Kolor1"));
    EXPECT_TRUE(red->Selected && redLine->Selected);
    EXPECT_FALSE(hidden->Selected);
    // The text-only form of the command drops the red line that the general one had just selected.
    form->Menus->Click(QStringLiteral("Kolortylkoteksty1"));
    EXPECT_TRUE(red->Selected);
    EXPECT_FALSE(redLine->Selected);

    ActiveLineCode = 7;
    form->Menus->Click(QStringLiteral("Styllinii1"));
    // One tag in the list means one object: the other lines have code 0, and only the styled one
    // has code 7.
    EXPECT_EQ(SelectedKinds(), QStringList{QString::number(otLine)});
    EXPECT_TRUE(styled->Selected);

    form->Menus->Click(QStringLiteral("Punktyswobodne1"));
    EXPECT_TRUE(point->Selected);
    EXPECT_EQ(SelectedKinds().size(), 1);

    // The symbol code exactly; a cancel changes nothing.
    prompt.ExpectInput(QStringLiteral("Podaj symbol:"), QStringLiteral("ABC"));
    form->Menus->Click(QStringLiteral("Symbol1"));
    EXPECT_TRUE(sym->Selected);
    // "ABCD" begins with the code asked for, so a match by prefix would wrongly take it in.
    EXPECT_FALSE(other->Selected);
    // The false stands for Cancel. The symbol found before must stay selected, so the old
    // selection may be cleared only once a code has been accepted.
    prompt.ExpectInput(QStringLiteral("Podaj symbol:"), QString(), false);
    form->Menus->Click(QStringLiteral("Symbol1"));
    EXPECT_TRUE(sym->Selected);

    // Select all adds the shown objects to what is selected.
    form->Menus->Click(QStringLiteral("SelectAllMnItem"));
    EXPECT_TRUE(exact->Selected && point->Selected && sym->Selected);
    EXPECT_FALSE(hidden->Selected);

    // Nothing of the colour: still announced as a selection (the buttons
    // follow), with nothing marked.
    ActiveColor = RGBColor(0, 255, 0);
    form->Menus->Click(QStringLiteral("Kolor1"));
    EXPECT_TRUE(SelectedKinds().isEmpty());
}

// ------------------------------------------------------------ find text

TEST_F(FindText, LowerCaseFindsCapitalsAndAMemoBySecondLineAndTheScreenFollows)
{
    StartOnWindow();
    T_Text* capital = Text(50, 50, QStringLiteral("ULICA DŁUGA"));
    T_Text* other = Text(20, 20, QStringLiteral("inny"));
    auto* memo = Add(new T_Memo({QStringLiteral("pierwsza"), QStringLiteral("Ulica Długa 5")}, 30, 30, 0,
                                HideBackgroundOff, TFont{}, 0, clBlack));
    form->ValidateObjects();
    // The picture is copied before anything is selected. The window keeps drawing into its own
    // image, so a later comparison needs pixels that stay as they are.
    const QImage plain = form->Paper->Picture.copy();

    // The search ignores case, Polish letters included: "ulica długa" finds "ULICA DŁUGA" and the
    // memo's second line "Ulica Długa 5".
    prompt.ExpectInput(QStringLiteral("Podaj tekst"), QStringLiteral("ulica długa"));
    form->Menus->Click(QStringLiteral("Znajdtekst1"));
    EXPECT_TRUE(capital->Selected);
    EXPECT_TRUE(memo->Selected);
    EXPECT_FALSE(other->Selected);
    EXPECT_TRUE(SthSelectedShown());
    EXPECT_NE(form->Paper->Picture, plain);

    // A miss: the message in capitals, and the marks gone from the screen
    // and from the buttons.
    prompt.ExpectInput(QStringLiteral("Podaj tekst"), QStringLiteral("brak żółci"));
    prompt.ExpectMessage(QStringLiteral("Nie znaleziono tekstu BRAK ŻÓŁCI"));
    form->Menus->Click(QStringLiteral("Znajdtekst1"));
    EXPECT_FALSE(capital->Selected || memo->Selected);
    EXPECT_FALSE(SthSelectedShown());
    EXPECT_EQ(form->Paper->Picture, plain);

    // Cancel: nothing changes.
    capital->Selected = true;
    prompt.ExpectInput(QStringLiteral("Podaj tekst"), QString(), false);
    form->Menus->Click(QStringLiteral("Znajdtekst1"));
    // The flag was set by hand just before, so a cancel treated as a search for nothing would have
    // cleared it.
    EXPECT_TRUE(capital->Selected);
}

TEST_F(FindText, ATextOutsideTheWindowBringsTheWholeMapIntoView)
{
    StartOnWindow();
    Text(50, 50, QStringLiteral("tu"));
    // The window ends at 100, so a text at 5000 is well outside it and the command has to change
    // the view to show it.
    T_Text* far = Text(5000, 5000, QStringLiteral("daleko"));
    prompt.ExpectInput(QStringLiteral("Podaj tekst"), QStringLiteral("DALEKO"));
    form->Menus->Click(QStringLiteral("Znajdtekst1"));
    EXPECT_TRUE(far->Selected);
    EXPECT_GE(MapViewport->maxx, 5000);
    // The near text at 50 must stay within the lower X limit as well. A window merely moved to the
    // far text would fail here.
    EXPECT_LE(MapViewport->minx, 50);
}

// ------------------------------------------------------------ find point

TEST_F(FindPoint, NumberTypedWithBlanksSelectsThePointsOfThatNumber)
{
    StartOnWindow();
    MapLayers->Add(new T_Layer(3, QStringLiteral("ukryta"), clBlack, 0, 1.3, 0, false));
    MapLayers->FindNumber(3)->Hide();
    T_Free_Point* a = Point(QStringLiteral("12"), 10, 10);
    T_Free_Point* b = Point(QStringLiteral("12"), 20, 20);
    T_Free_Point* hidden = Point(QStringLiteral("12"), 30, 30, 3);
    // The number "121" starts with the one searched for and must not be taken for it.
    T_Free_Point* c = Point(QStringLiteral("121"), 40, 40);
    form->ValidateObjects();
    const QImage plain = form->Paper->Picture.copy();

    // Edit > "Znajdź punkt" and Points > "Szukaj punktu nr..." alike.
    for (const char* item : {"FindPtMnItem", "Szukajpunktunr1"}) {
        // Blanks and the tab are dropped before the comparison, so " 1 2" with a tab finds the
        // points numbered "12".
        prompt.ExpectInput(QStringLiteral("Podaj nr punktu"), QStringLiteral(" 1 2\t"));
        form->Menus->Click(QLatin1String(item));
        EXPECT_TRUE(a->Selected && b->Selected) << item;
        EXPECT_FALSE(hidden->Selected || c->Selected) << item;
        EXPECT_TRUE(SthSelectedShown());
    }
    prompt.ExpectInput(QStringLiteral("Podaj nr punktu"), QStringLiteral(" 7 "));
    // The message repeats the text as typed, blanks included, which is why two spaces stand before
    // the 7.
    prompt.ExpectMessage(QStringLiteral("Nie znaleziono punktu  7 "));
    form->Menus->Click(QStringLiteral("FindPtMnItem"));
    // A miss also clears the marks left by the last successful search.
    EXPECT_FALSE(a->Selected || b->Selected);
    EXPECT_FALSE(SthSelectedShown());
    EXPECT_EQ(form->Paper->Picture, plain);
}

// ------------------------------------------------------------ reverse lines and OLE

TEST_F(OleCommands, ReverseLinesIsOneUndoStepAndResizesASelectedDocument)
{
    StartOnWindow();
    // Nothing selected: an empty step, nothing to undo, the map unchanged.
    const unsigned level = UndoList->UndoLevel;
    form->Menus->Click(QStringLiteral("Odwrlini1"));
    EXPECT_EQ(UndoList->UndoLevel, level);
    EXPECT_FALSE(MapModified);

    T_Line* l = Line(10, 10, 20, 30);
    l->Selected = true;
    // The constructor takes the height before the width, 12.5 and then 8.25, while the dialog asks
    // for them the other way round.
    auto* ole = Add(new T_Ole(60, 20, 12.5, 8.25, new TOleContainer(QByteArray("doc")), 0));
    ole->Selected = true;
    QStringList offered;
    // The runner notes the proposed size before typing the new one, and checks that the dialog is
    // the shared two-string one.
    ModalDialogRunner() = [&](QDialog& d) {
        auto& two = GetTwoStringsDlg();
        EXPECT_EQ(&d, static_cast<QDialog*>(&two));
        EXPECT_EQ(two.windowTitle(), QStringLiteral("Wstawianie dokumentu"));
        offered << two.Edit1->text() << two.Edit2->text();
        two.Edit1->setText(QStringLiteral("20"));
        two.Edit2->setText(QStringLiteral("5"));
        two.OkBtn->click();
        return d.result();
    };
    form->Menus->Click(QStringLiteral("Odwrlini1"));
    // Width first, then height, in metres with two decimals.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("8.25"), QStringLiteral("12.50")}));
    ASSERT_EQ(l->Vertices().size(), 2u);
    // Vertices are stored relative to the line's X and Y, so the sum gives map coordinates. The
    // line ran from (10, 10) to (20, 30), and its first vertex is now the old end.
    EXPECT_EQ(l->X + l->Vertices()[0].x, 20);
    EXPECT_EQ(l->Y + l->Vertices()[0].y, 30);
    EXPECT_EQ(ole->Szer, 20);
    EXPECT_EQ(ole->Wys, 5);
    EXPECT_TRUE(MapModified);

    // One undo brings both back.
    form->UndoButtonClick();
    T_Line* back = nullptr;
    T_Ole* oleBack = nullptr;
    // The objects are looked up again by type tag instead of through l and ole, because an undo
    // may put other instances in the map.
    for (T_Node* n : *MapObjects) {
        if (n->TypeTag() == otLine)
            back = static_cast<T_Line*>(n);
        else if (n->TypeTag() == otOle)
            oleBack = static_cast<T_Ole*>(n);
    }
    ASSERT_NE(back, nullptr);
    ASSERT_NE(oleBack, nullptr);
    EXPECT_EQ(back->X + back->Vertices()[0].x, 10);
    EXPECT_EQ(back->Y + back->Vertices()[0].y, 10);
    EXPECT_EQ(oleBack->Szer, 8.25);
    EXPECT_EQ(oleBack->Wys, 12.5);
    // Still two objects: the undo has replaced the changed ones and not added the old ones beside
    // them.
    EXPECT_EQ(MapObjects->Count(), 2);
}

TEST_F(OleCommands, SizeThatIsNotANumberIsReportedAndKeepsTheSize)
{
    StartOnWindow();
    // Arbitrary starting sizes, which a refused answer must leave untouched.
    double wys = 3, szer = 4;
    ModalDialogRunner() = [](QDialog& d) {
        auto& two = GetTwoStringsDlg();
        // Only the width is spoiled; the height keeps the text the dialog proposed. One wrong
        // field is enough to reject both.
        two.Edit1->setText(QStringLiteral("dużo"));
        two.OkBtn->click();
        return d.result();
    };
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    EXPECT_FALSE(AskDocumentSize(wys, szer));
    EXPECT_EQ(wys, 3);
    EXPECT_EQ(szer, 4);
    // Cancel gives the same false result but without a message, so none is queued this time.
    ModalDialogRunner() = [](QDialog& d) {
        GetTwoStringsDlg().CancelBtn->click();
        return d.result();
    };
    EXPECT_FALSE(AskDocumentSize(wys, szer));
}

TEST_F(OleCommands, PlacingEditingAndTheInsertCommands)
{
    StartOnWindow();
    // The insert commands keep saying this platform cannot insert.
    prompt.ExpectMessage(QString::fromUtf8(OleNotAvailableText));
    form->Menus->Click(QStringLiteral("WklejspecjalnieOLE1"));

    // The placement callback: the pending document at the corner, one undo
    // step, the pointer tool again.
    auto* doc = new TOleContainer(QByteArray("bytes"));
    // The pending size is height 7 and width 9. It agrees with the corners passed below: 40 - 33 =
    // 7 along X and 19 - 10 = 9 along Y.
    SetPendingOleDocument(doc, 7, 9);
    // Another tool is switched on first, so that finding the arrow button down afterwards shows
    // that the placement changed it.
    form->MarkBtn->click();
    PlaceOleDocument(40, 10, 33, 19);
    ASSERT_EQ(MapObjects->Count(), 1);
    auto* ole = dynamic_cast<T_Ole*>(MapObjects->GetItems(0));
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->X, 40);
    EXPECT_EQ(ole->Y, 10);
    EXPECT_EQ(ole->Wys, 7);
    EXPECT_EQ(ole->Szer, 9);
    // The same pointer comes back, so the object takes over the pending container instead of
    // copying it. The test does not touch doc after the undo.
    EXPECT_EQ(ole->Ole(), doc);
    EXPECT_EQ(ole->LayerNumber, ActiveLayer);
    EXPECT_TRUE(form->ArrowBtn->Down());
    EXPECT_TRUE(MapModified);
    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), 0);

    // Editing says it is not available; a note redraws without a word.
    auto* kept = Add(new T_Ole(40, 10, 7, 9, new TOleContainer(QByteArray("x")), 0));
    prompt.ExpectMessage(QString::fromUtf8(OleEditNotAvailableText));
    kept->Edit();
    auto* note = Add(new T_Rtf(80, 10, 5, 5, nullptr, 0));
    note->Edit();
}

// ------------------------------------------------------------ the map as a picture

TEST_F(MenuHandlers, BmpOffersItsExtensionEachTimeAndEqualsTheRenderedMap)
{
    home->CopyShippedData();
    // The tool draws with the built-in settings: the window reads them from
    // its settings file.
    ConfigDefaults();
    ASSERT_TRUE(SaveSettings());
    const QSize size(640, 480);
    StartOnSampleMap(size);
    // The tool reads the map as the window holds it.
    const QString map = home->File(QStringLiteral("porownanie.tvd"));
    ASSERT_TRUE(SaveMapFile(map, MapWriteVersion));
    // A window both the program and the tool are given in the same words.
    const double wx = std::floor(MapViewport->minx), wy = std::floor(MapViewport->miny);
    // From the tool's starting state, so both reach the window by the same
    // arithmetic.
    ASSERT_TRUE(MapViewport->SetWindow(MapViewport->minx, MapViewport->miny, 1));
    ASSERT_TRUE(MapViewport->SetNewWindow(wx, wy, wx + 120, wy + 200));
    form->ValidateObjects();
    // A reference to the window's own image, not a copy, so the later checks compare with whatever
    // the window shows at that moment.
    const QImage& shown = form->Paper->Picture;
    ASSERT_FALSE(shown.isNull());
    const QString bmp = home->File(QStringLiteral("okno"));
    // The name is given without an extension both times. In the second round okno.bmp already
    // exists, so the overwrite question has to name the file with the extension added.
    for (int i = 0; i < 2; ++i) {
        prompt.ExpectSaveFile(bmp);
        if (i == 1)
            prompt.ExpectYesNo(QStringLiteral("okno.bmp"), true);
        form->Menus->Click(QStringLiteral("BMP1"));
        ASSERT_FALSE(prompt.FileDialogs().empty());
        EXPECT_EQ(prompt.FileDialogs().back().filterIndex, 3);
        EXPECT_EQ(ExportDlg().FilterIndex, 1);
        EXPECT_TRUE(ExportDlg().DefaultExt.isEmpty());
    }
    // A later export with no extension of its own proposes none.
    prompt.ExpectSaveFile(home->File(QStringLiteral("swing")));
    form->Menus->Click(QStringLiteral("SwingMn"));
    // The file has exactly the name given. An extension left over from the picture export would
    // have changed it.
    EXPECT_TRUE(QFile::exists(home->File(QStringLiteral("swing"))));

    QImage written(bmp + QStringLiteral(".bmp"));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), shown.size());

    // The same window and size drawn by the map tool.
    const QString png = home->File(QStringLiteral("render.png"));
    // The order is lower X, lower Y, upper X, upper Y, the same as in the SetNewWindow call above.
    const QString window = QStringLiteral("%1,%2,%3,%4").arg(wx, 0, 'f', 0).arg(wy, 0, 'f', 0).arg(wx + 120, 0, 'f', 0).arg(wy + 200, 0, 'f', 0);
    QProcess tool;
    tool.start(BinaryPath(QStringLiteral("bin/tvdtool")),
               {QStringLiteral("render"), map, png, QStringLiteral("--size"),
                QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height()), QStringLiteral("--window"), window});
    // The tool is a separate process and gets up to two minutes; its error output is added to the
    // message if it fails.
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QImage rendered(png);
    ASSERT_EQ(rendered.size(), written.size());
    // Both images are brought to one pixel format, so that a difference in how the two files store
    // colour does not count as a difference in the drawing.
    const QImage a = written.convertToFormat(QImage::Format_RGB32);
    const QImage b = rendered.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    // The file holds the window's picture, and the tool draws the same.
    EXPECT_EQ(a, shown.convertToFormat(QImage::Format_RGB32));
    // Counting the differing pixels, instead of comparing whole images, lets a failure show how
    // far apart the two drawings are.
    EXPECT_EQ(differ, 0);

    // The clipboard gets the same picture.
    form->Menus->Click(QStringLiteral("Doschowka1"));
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), a);
}

// ------------------------------------------------------------ scale

TEST_F(MenuHandlers, ScaleFrom500To1000KeepsAMapOnlySymbolTypeThatStillDraws)
{
    home->CopyShippedData();
    Start();
    MapViewport->SetNewWindow(0, 0, 100, 100);
    // The change is to 1000, so the test means something only if the map starts at 500.
    ASSERT_EQ(MapViewport->Scale, 500);
    // The type is added to the list in memory alone, so a reload of the symbol table for the new
    // scale could lose it.
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("ZMAPY"), QStringLiteral("z mapy"),
                                       QStringLiteral("linia -20,0 20,0;linia 0,-20 0,20"), false, 1));
    Add(new T_Symbol(QString(), 50, 50, 0, 0, QStringLiteral("ZMAPY"), 0, clBlack));
    ModalDialogRunner() = [](QDialog& d) {
        auto& dlg = static_cast<TMapDlg&>(d);
        dlg.ScaleCb->setCurrentText(QStringLiteral("1000"));
        dlg.OKBtnClick();
        return dlg.result();
    };
    // Any question with options that comes up during the command is answered with 1. The hook is
    // global, so it is cleared right after the click.
    DocumentHooks().ChooseOption = [](const QString&, const QString&) { return 1; };
    form->Menus->Click(QStringLiteral("AttribItem"));
    DocumentHooks().ChooseOption = nullptr;
    EXPECT_EQ(MapViewport->Scale, 1000);
    ASSERT_NE(SymbolTypes->FindType(QStringLiteral("ZMAPY")), nullptr);

    // Drawn: the symbol's circle marks the picture around its place.
    const QImage& p = form->Paper->Picture;
    // X runs up the map and Y to the right, so the column comes from Y and the row from X.
    const int col = MapViewport->t2vy(50), row = MapViewport->t2vx(50);
    // Counts the pixels that are not white in a square of 41 by 41 around the symbol's place; the
    // valid check skips those beyond the picture's edge.
    int ink = 0;
    for (int y = row - 20; y <= row + 20; ++y)
        for (int x = col - 20; x <= col + 20; ++x)
            if (p.valid(x, y) && QColor(p.pixel(x, y)) != QColor(Qt::white))
                ++ink;
    EXPECT_GT(ink, 4);
    // With the objects gone the same square must be blank, which proves that the ink counted
    // before came from the symbol and not from the background. The reference p sees the redrawn
    // picture.
    MapObjects->RemoveList();
    form->ValidateObjects();
    int after = 0;
    for (int y = row - 20; y <= row + 20; ++y)
        for (int x = col - 20; x <= col + 20; ++x)
            if (p.valid(x, y) && QColor(p.pixel(x, y)) != QColor(Qt::white))
                ++after;
    EXPECT_EQ(after, 0);
}
