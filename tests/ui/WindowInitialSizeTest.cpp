// The resizable windows the program opens, each by the command that opens
// it, modal or not: when a window is shown its native window already has
// the size of the widget, and that size shows the content (at least the
// layout's minimum and the window's size hints, far from the 100 by 30
// pixels every new dialog starts with). Qt hands a hidden window's size to
// its native window only after the window's show event, so a native window
// made at the starting size stays so on an X server without a window
// manager whenever the window waits for anything while it is being shown
// (the point table asks for its folder then); the size the native window
// has at the show event is the one checked here.
#include "MainFormFixture.h"

#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "ui/K1.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// What a window looked like at its show event.
struct TShown {
    QString title;
    QSize size, native, hint, minimumHint, layoutMinimum;
    bool resizable = false;
};

// Records every top-level window but the main one at its show event,
// before the window itself sees the event.
class ShowSpy : public QObject {
public:
    explicit ShowSpy(QWidget* Main) : main_(Main) {}
    std::vector<TShown> Shown;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() != QEvent::Show || !w || !w->isWindow() || w == main_
            || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        TShown s;
        s.title = w->windowTitle();
        s.size = w->size();
        s.native = w->windowHandle() ? w->windowHandle()->size() : QSize();
        s.hint = w->sizeHint();
        s.minimumHint = w->minimumSizeHint();
        if (QLayout* l = w->layout())
            s.layoutMinimum = l->totalMinimumSize();
        s.resizable = w->minimumSize() != w->maximumSize();
        Shown.push_back(s);
        return false;
    }

private:
    QWidget* main_;
};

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
    // The window's size at its show event fits what it shows.
    static void ExpectFits(const TShown& s)
    {
        SCOPED_TRACE(s.title.toStdString());
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        EXPECT_TRUE(s.resizable) << "the table holds resizable windows only";
        EXPECT_EQ(s.native, s.size) << "the native window was made at another size than the window's";
        EXPECT_TRUE(s.size.expandedTo(s.layoutMinimum) == s.size)
            << s.size.width() << "x" << s.size.height() << " is below the layout's minimum "
            << s.layoutMinimum.width() << "x" << s.layoutMinimum.height();
        EXPECT_TRUE(s.size.expandedTo(s.minimumHint) == s.size)
            << s.size.width() << "x" << s.size.height() << " is below the minimum size hint "
            << s.minimumHint.width() << "x" << s.minimumHint.height();
        const QSize hint = s.hint.boundedTo(screen);
        EXPECT_TRUE(s.size.expandedTo(hint) == s.size) << s.size.width() << "x" << s.size.height()
                                                       << " is below the size hint " << hint.width() << "x"
                                                       << hint.height();
        EXPECT_TRUE(s.size.width() > 100 || s.size.height() > 30) << "the size every new window starts with";
    }
    std::unique_ptr<ShowSpy> spy;
};

} // namespace

TEST_F(WindowInitialSizeTest, WindowInitialSizeOfEveryResizableWindowShowsTheContent)
{
    // A closed line selected, for the line information (Ctrl+I).
    T_Line* closed = nullptr;
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otLine && static_cast<T_Line*>(n)->Closed() && static_cast<T_Line*>(n)->Count() > 3) {
            closed = static_cast<T_Line*>(n);
            break;
        }
    ASSERT_NE(closed, nullptr) << "the sample map has a closed line";
    const auto menu = [this](const char* item) { return [this, item] { form->Menus->Click(QLatin1String(item)); }; };
    const struct {
        const char* how;
        std::function<void()> open;
        std::vector<std::string> titles; // the windows it shows, in order
    } windows[] = {
        {"Ctrl+E without a table: the table chooser while Punkty is being shown", menu("TableItem"),
         {"Punkty", "Lista Obiektów"}},
        {"Mapa > Warstwy", menu("LayerItem"), {"Warstwy"}},
        {"Mapa > Opcje", menu("OptionItem"), {"Opcje"}},
        {"Punkty > Wstawianie ręcznie", menu("Wpisrcznie1"), {"Punkt swobodny"}},
        {"Ctrl+I on a closed line (not modal)",
         [this, closed] {
             closed->Selected = true;
             form->SthSelected(true);
             form->Menus->Click(QStringLiteral("Infoodziace1"));
         },
         {"Informacja o linii"}},
        {"the K-1 code browser (not modal)", [this] { form->KodBtnClick(); }, {"Podpowiedź K1"}},
        {"Pomiary na mapie (tool window)", [this] { form->MeasBtnClick(); }, {"Pomiary na mapie"}},
        {"Pomiary z terenu (tool window)", [this] { form->CalcBtnClick(); }, {"Pomiary z terenu"}},
        {"Zbliżenie (tool window)", [this] { form->ZoomBtnClick(); }, {"Zbliżenie"}},
        {"Raster > Poprawianie linii (tool window)", menu("MnPanelVect"), {"Poprawianie linii"}},
        {"Warstwice > Kreator warstwic (not modal)", menu("Kreatorwarstwic1"), {"Tworzenie warstwic"}},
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
