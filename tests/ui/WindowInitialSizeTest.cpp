// The resizable windows the program opens, each by the command that opens
// it, modal or not: at its show event a window's size shows its content (at
// least the layout's minimum and the window's size hints, far from the 100
// by 30 pixels every new dialog starts with), and so does the size its
// native window was made with at its first showing. Qt hands a hidden
// window's size to its native window only after the show event, so a
// native window made at the starting size stays so on an X server without
// a window manager whenever the window waits for anything while it is
// being shown (the point table asks for its folder then).
#include "MainFormFixture.h"
#include "ShowSpy.h"

#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "ui/tables/K1.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

class WindowInitialSizeTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        StartOnSampleMap(QSize(900, 700));
        spy = std::make_unique<ShowSpy>(form.get());
        qApp->installEventFilter(spy.get());
        // Every modal window is left with Cancel once it has been shown.
        ModalDialogRunner() = [](QDialog&) { return int(QDialog::Rejected); };
    }
    void TearDown() override
    {
        qApp->removeEventFilter(spy.get());
        ModalDialogRunner() = nullptr;
        CloseOthers();
        MainFormTest::TearDown();
    }
    // Hides every window but the main one (the tool windows stay made).
    void CloseOthers()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible())
                w->hide();
        QApplication::processEvents();
    }
    // The window's size at its show event, and its native window's then,
    // fit what it shows.
    static void ExpectFits(const TShown& s)
    {
        SCOPED_TRACE(s.title.toStdString());
        const auto text = [](QSize z) { return std::to_string(z.width()) + "x" + std::to_string(z.height()); };
        const auto holds = [](QSize big, QSize small) { return big.expandedTo(small) == big; };
        EXPECT_TRUE(s.resizable) << "the table holds resizable windows only";
        // Qt keeps a window it sizes itself within two thirds of the screen.
        const QSize hint = s.hint.boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size() * 2 / 3);
        EXPECT_TRUE(holds(s.size, hint)) << text(s.size) << " is below the size hint " << text(hint);
        // A window shown again has its native window from before, which
        // takes the new size when it is shown; a native window made for this
        // showing must already have it.
        std::vector<std::pair<const char*, QSize>> sizes{{"the window", s.size}};
        if (s.first)
            sizes.emplace_back("its native window", s.native);
        for (const auto& [what, size] : sizes) {
            EXPECT_TRUE(holds(size, s.layoutMinimum))
                << what << " at " << text(size) << " is below the layout's minimum " << text(s.layoutMinimum);
            EXPECT_TRUE(holds(size, s.minimumHint))
                << what << " at " << text(size) << " is below the minimum size hint " << text(s.minimumHint);
            EXPECT_TRUE(size.width() > 100 || size.height() > 30)
                << what << " has the size every new window starts with";
        }
    }
    std::unique_ptr<ShowSpy> spy;
};

} // namespace

TEST_F(WindowInitialSizeTest, WindowInitialSizeOfEveryResizableWindowShowsTheContent)
{
    // A closed line selected, for the commands that work on a selection.
    T_Line* closed = nullptr;
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otLine && static_cast<T_Line*>(n)->Closed() && static_cast<T_Line*>(n)->Count() > 3) {
            closed = static_cast<T_Line*>(n);
            break;
        }
    ASSERT_NE(closed, nullptr) << "the sample map has a closed line";
    closed->Selected = true;
    form->SthSelected(true);
    const auto menu = [this](const char* item) { return [this, item] { form->Menus->Click(QLatin1String(item)); }; };
    const struct {
        const char* how;
        std::function<void()> open;
        std::vector<std::string> titles; // the windows it shows, in order
    } windows[] = {
        // Modal.
        {"Ctrl+E without a table: the table chooser, closed before Punkty would show", menu("TableItem"),
         {"Lista Obiektów"}},
        {"Ctrl+P", menu("PrintItem"), {"Drukowanie"}},
        {"Punkty > Punkty na mapę (after the warning of no table)",
         [this] {
             prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę"));
             form->Menus->Click(QStringLiteral("ImportToMapItem"));
         },
         {"Pobranie punktów z bazy"}},
        {"Punkty > Wstawianie ręcznie", menu("Wpisrcznie1"), {"Punkt swobodny"}},
        {"Punkty > Eksport tekstowy", menu("Eksportpunktw1"), {"Wybór punktów"}},
        {"Mapa > Kreator tabelek", menu("Tabelka1"), {"Tabelka"}},
        {"Mapa > Warstwy", menu("LayerItem"), {"Warstwy"}},
        {"Mapa > Skala", menu("AttribItem"), {"Parametry mapy"}},
        {"Mapa > Granice", menu("Granice1"), {"Granice mapy"}},
        {"Mapa > Opcje", menu("OptionItem"), {"Opcje"}},
        {"Obliczenia > Transformacje mapy > Przesunięcie", menu("TranslationMm"), {"Przesunięcie mapy"}},
        {"Obliczenia > Transformacje mapy > Zmiana wysokości tekstu", menu("Heightext"),
         {"Zmiana rozmiaru czcionki"}},
        {"Obliczenia > Transformacje mapy > Zmiana warstwy", menu("Zmianawarstwy1"), {"Wybór warstwy"}},
        {"Topologia > Przecięcie warstw", menu("Przeciciewarstw1"), {"Przecięcie warstw"}},
        {"Topologia > Eksport działek > EWMAPA", menu("EWMAPA2"), {"Eksport EWMapa"}},
        {"O... > O Programie", menu("AboutProgramItem"), {"O programie"}},
        {"the hint editor of the K-1 code browser",
         [this] {
             form->KodBtnClick();
             K1Dlg(false)->EditBtn->click();
         },
         {"Podpowiedź K1", "Edycja podpowiedzi K1"}},
        // Not modal.
        {"Ctrl+I on the selected line", menu("Infoodziace1"), {"Informacja o linii"}},
        {"the K-1 code browser", [this] { form->KodBtnClick(); }, {"Podpowiedź K1"}},
        {"Warstwice > Kreator warstwic", menu("Kreatorwarstwic1"), {"Tworzenie warstwic"}},
        // Tool windows.
        {"Pomiary na mapie", [this] { form->MeasBtnClick(); }, {"Pomiary na mapie"}},
        {"Pomiary z terenu", [this] { form->CalcBtnClick(); }, {"Pomiary z terenu"}},
        {"Zbliżenie", [this] { form->ZoomBtnClick(); }, {"Zbliżenie"}},
        {"Raster > Poprawianie linii", menu("MnPanelVect"), {"Poprawianie linii"}},
        {"Raster > Kalibracja > Helmerta", menu("Helmerta1"), {"Kalibracja"}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.how);
        spy->Shown.clear();
        w.open();
        QApplication::processEvents();
        std::vector<std::string> titles;
        for (const TShown& s : spy->Shown)
            titles.push_back(s.title.toStdString());
        EXPECT_EQ(titles, w.titles);
        for (const TShown& s : spy->Shown)
            ExpectFits(s);
        CloseOthers();
    }
}

