/*
 * Builds the tool window for correcting vectorised lines and turns its clicks into armed tools.
 * The constructor creates the buttons through one local lambda; a click first shows a prompt and
 * then hands a tool function to a pick service, or starts the vertex edit. The slider feeds the
 * shared VectTolerance, which is also rewritten when the window is shown. A single panel lives in
 * this file, created on demand by VectPanel() and destroyed by FreeVectPanel().
 */
#include "raster/vectorize/window/vect_dlg.h"

#include "raster/vectorize/window/VectTools.h"
#include "ui/picking/Cursors.h"
#include "ui/FormTranslate.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/tools/VertexEdit.h"
#include "ui/WindowHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// Sole owner of the panel: empty until VectPanel() is first called, and again after
// FreeVectPanel().
std::unique_ptr<TVectPanel> panel;

void SetPaperCross()
{
    // Without a main window the cursor change is skipped; the vertex edit has already been started
    // by then.
    if (MainForm)
        MainForm->SetPaperCursor(crCross);
}

} // namespace

TVectPanel::TVectPanel(QWidget* parent) : TToolWindow(QStringLiteral("VectPanel"), parent)
{
    setObjectName(QStringLiteral("VectPanel"));
    setWindowTitle(QStringLiteral("Poprawianie linii"));
    SetHint(this, QStringLiteral("Panel narzędzi poprawiania wektoryzacji"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    top->addLayout(grid);
    // Counts the buttons placed so far and so gives the grid cell, eight to a row: the ninth
    // button has placed = 8 and lands in row 1, column 0. The order of the tool() calls below is
    // therefore the layout, and a call put in the middle shifts the later buttons.
    int placed = 0;
    // A button that shows the prompt and arms its service.
    auto tool = [&](const char* name, const QString& hint, const QString& text, std::function<void()> arm) {
        TSpeedButton* b = NewSpeedButton(this, name, hint, QIcon(), text);
        grid->addWidget(b, placed / 8, placed % 8);
        ++placed;
        // The handler outlives the constructor, so it owns arm by move and must not capture the
        // locals grid or placed. With the panel as context object, the connection ends when the
        // panel is destroyed.
        connect(b, &QToolButton::clicked, this, [arm = std::move(arm)] { arm(); });
        return b;
    };
    auto prompt = [](const char* text) { SetHintPanelText(QString::fromUtf8(text)); };

    SBDelVertex = tool("SBDelVertex", QStringLiteral("Usuń wierzchołek linii"), QStringLiteral("-W"), [prompt] {
        prompt("Kliknij w wierzchołek do usunięcia");
        StartPickVertex(DeleteLineVertex, false);
    });
    // The right-click variant of the first button: the same prompt, but it arms
    // DeleteVertexAllLines instead of DeleteLineVertex. The panel owns the menu as its parent.
    DelVertexPopup = new QMenu(this);
    Usuwierzchoekzwszystkichliniipodspodem1 =
        DelVertexPopup->addAction(QStringLiteral("Usuń wierzchołek z wszystkich linii pod spodem"));
    Usuwierzchoekzwszystkichliniipodspodem1->setObjectName(QStringLiteral("Usuwierzchoekzwszystkichliniipodspodem1"));
    connect(Usuwierzchoekzwszystkichliniipodspodem1, &QAction::triggered, this, [prompt] {
        prompt("Kliknij w wierzchołek do usunięcia");
        StartPickVertex(DeleteVertexAllLines, false);
    });
    // Qt emits customContextMenuRequested only under this policy; without it the menu below would
    // not open. The signal's point is in the button's coordinates, hence mapToGlobal.
    SBDelVertex->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SBDelVertex, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { DelVertexPopup->popup(SBDelVertex->mapToGlobal(p)); });

    SBDelBok = tool("SBDelBok", QStringLiteral("Usuń bok linii (rozbij linię)"), QStringLiteral("-B"), [prompt] {
        prompt("Kliknij w bok linii");
        StartPickPoint(DeleteSideSplit, false);
    });
    SBDelLine = tool("SBDelLine", QStringLiteral("Usuń linie"), QStringLiteral("-L"), [prompt] {
        prompt("Kliknij w linię do usunięcia");
        StartPickLine(DeleteVectLine);
    });
    SBConnectLines = tool("SBConnectLines", QStringLiteral("Połącz końce linii"), QStringLiteral("KK"), [prompt] {
        prompt("Kliknij w koniec pierwszej linii");
        StartPickVertex(ConnectEndsFirst, true);
    });
    SbDelBokConnect =
        tool("SbDelBokConnect", QStringLiteral("Usuń bok linii (połącz przedłużenia)"), QStringLiteral("-P"), [prompt] {
            prompt("Kliknij w bok linii");
            StartPickPoint(DeleteSideJoin, false);
        });
    SBInsertVertex =
        tool("SBInsertVertex", QStringLiteral("Wstaw (i przesuń) wierzchołek linii"), QStringLiteral("+W"), [prompt] {
            prompt("Kliknij w miejsce wstawienia węzła (po wstawieniu można przesuwać)");
            // No pick service is armed here: the vertex edit is started with true, where
            // MoveVertexBtnClick passes false, and the cursor is set separately.
            StartVertexEdit(true);
            SetPaperCross();
        });
    SBConnectCloseLines =
        tool("SBConnectCloseLines", QStringLiteral("Połącz line przyległe"), QStringLiteral("LL"), [prompt] {
            prompt("Kliknij w pierwszą linię do łączenia");
            StartPickLine(ConnectAdjacentFirst);
        });
    SbCloseLine = tool("SbCloseLine", QStringLiteral("Domknij linię"), QStringLiteral("D"), [prompt] {
        prompt("Kliknij w linię do domknięcia");
        StartPickLine(CloseVectLine);
    });
    SbGeneralizacja = tool("SbGeneralizacja", QStringLiteral("Generalizacja przebiegu linii (\"prostowanie\")"),
                           QStringLiteral("G"), [prompt] {
                               prompt("Kliknij w linię do wyprostowania");
                               StartPickLine(GeneralizeVectLine);
                           });
    SBUsunKrotkie = tool("SBUsunKrotkie", QStringLiteral("Usuwanie za krótkich boków"), QStringLiteral("-K"), [prompt] {
        prompt("Kliknij w linię do poprawienia");
        StartPickLine(RemoveShortSides);
    });
    SbBudynek = tool("SbBudynek", QStringLiteral("Wyrównanie kątów w budynku"), QStringLiteral("90"), [prompt] {
        prompt("Kliknij w linię do wyrównania");
        StartPickLine(SquareBuilding);
    });
    SbMakeLine = tool("SbMakeLine", QStringLiteral("Tworzenie obwodnicy wokół punktu"), QStringLiteral("O"), [prompt] {
        prompt("Kliknij wewnątrz działki");
        StartPickPoint(MakeBoundaryAtPoint, false);
    });
    SBDelVertex1 = tool("SBDelVertex1", QStringLiteral("Usuń wierzchołek (rozbij linię)"), QStringLiteral("/W"), [prompt] {
        prompt("Kliknij w wierzchołek do usunięcia");
        StartPickVertex(SplitAtPickedVertex, false);
    });
    SBInsertVertexSplit =
        tool("SBInsertVertexSplit", QStringLiteral("Rozbij linię w miejscu kliknięcia"), QStringLiteral("/L"), [prompt] {
            prompt("Kliknij w miejsce rozbicia linii");
            StartPickLine(SplitLineAtClick);
        });
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("Wstaw wierzchołek do wielu linii"), QStringLiteral("+M"), [prompt] {
        prompt("Kliknij w miejsce wstawienia węzła");
        StartPickPoint(InsertVertexManyLines, false);
    });

    auto* bar = new QGridLayout;
    Tolerancja = new QSlider(Qt::Horizontal, this);
    Tolerancja->setObjectName(QStringLiteral("Tolerancja"));
    // A QSlider holds whole numbers, so its steps are tenths of a metre: 1 to 50 means 0.1 to 5.0
    // m, and the initial 10 matches the label's "1.0 m".
    Tolerancja->setRange(1, 50);
    Tolerancja->setValue(10);
    SetHint(Tolerancja, QStringLiteral("Dopuszczalne przesunięcie węzłów linii"));
    TolLabel = new QLabel(QStringLiteral("1.0 m"), this);
    TolLabel->setObjectName(QStringLiteral("TolLabel"));
    bar->addWidget(Tolerancja, 0, 0);
    bar->addWidget(TolLabel, 0, 1);
    top->addLayout(bar);
    // Connected after setValue, so building the panel leaves VectTolerance untouched; the first
    // show writes it through FormActivate.
    connect(Tolerancja, &QSlider::valueChanged, this, [this] { TolerancjaChange(); });
    TranslateForm(this);
}

std::vector<TSpeedButton*> TVectPanel::ToolButtons() const
{
    // Kept by hand in the order of the tool() calls; a new button has to be added here as well.
    return {SBDelVertex,    SBDelBok,      SBDelLine,     SBConnectLines, SbDelBokConnect,     SBInsertVertex,
            SBConnectCloseLines, SbCloseLine, SbGeneralizacja, SBUsunKrotkie, SbBudynek, SbMakeLine,
            SBDelVertex1,   SBInsertVertexSplit, SpeedButton1};
}

void TVectPanel::TolerancjaChange()
{
    // Dividing by 10.0 keeps the fraction: slider 25 gives 2.5 m, where integer division would
    // give 2.
    VectTolerance = Tolerancja->value() / 10.0;
    TolLabel->setText(QString::asprintf("%0.1f m", Tolerancja->value() / 10.0));
}

void TVectPanel::MoveVertexBtnClick()
{
    SetHintPanelText(QStringLiteral("Przesuwanie węzłów (można użyć Przyciąganie)"));
    StartVertexEdit(false);
    SetPaperCross();
}

void TVectPanel::FormActivate()
{
    // Writes the slider's value again on showing, so a tolerance set elsewhere meanwhile gives way
    // to what the panel displays.
    TolerancjaChange();
}

void TVectPanel::showEvent(QShowEvent* event)
{
    FormActivate();
    TToolWindow::showEvent(event);
}

TVectPanel& VectPanel()
{
    if (!panel)
        panel = std::make_unique<TVectPanel>();
    // The reference holds until FreeVectPanel(); a later call builds a new panel with the slider
    // back at 10.
    return *panel;
}

void FreeVectPanel()
{
    // Does nothing if no panel was made. Call it while QApplication still exists: otherwise the
    // static pointer would delete the widget during program exit, too late for Qt.
    panel.reset();
}
