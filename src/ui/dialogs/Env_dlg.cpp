/*
 * Shows the program's settings on five tabs and stores them in the global Cfg. Execute is the way
 * in: it picks a tab, has FormShow copy Cfg into the widgets and the working fonts, and runs the
 * dialog modally. OK goes through OKBtnClick, which first checks the typed numbers and only then
 * writes to Cfg; a bad field keeps the dialog open with that field in focus. The one instance
 * lives between showings, so FormShow has to run before each of them to replace what an earlier,
 * cancelled session left behind.
 */
#include "ui/dialogs/Env_dlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/render/View.h"
#include "geodesy/core/ReferenceSystems.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

// Built by the first EnvDlg call and destroyed by FreeEnvDlg, which has to happen while the
// QApplication still exists, since this owns widgets.
std::unique_ptr<TEnvDlg> g_envDlg;

const QString IntegerMessage = QStringLiteral("W polu musi być liczba całkowita !");
const QString PositiveMessage = QStringLiteral("W polu musi być liczba większa od zera !");

// Tab positions, used by Refuse to bring up the page with the bad field. They must follow the
// order of the addTab calls in the constructor; moving a tab there without changing this would
// send the user to the wrong page.
enum { PageOpcjeIndex = 0, PageJednostkiIndex = 1, PageWydajnoscIndex = 2, PagePunktyIndex = 3, PageTekstyIndex = 4 };

// Gives the widget its object name and hands back the same pointer with its own type, so that
// creation, naming and assignment to a member fit in one expression.
template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Value is written only when the whole text is an integer: " 3 " gives 3, while "2.5" and an empty
// field return false and leave Value alone. OKBtnClick depends on that when it reads straight into
// Cfg from edits it did not check.
bool ReadInt(const QLineEdit* Ed, int& Value)
{
    bool ok = false;
    const int v = Ed->text().trimmed().toInt(&ok);
    if (ok)
        Value = v;
    return ok;
}

// Uses the same reader as MillimetreTextToFontSize, so the real-number fields and the font size
// lists accept the same spellings of a number.
bool ReadReal(const QLineEdit* Ed, double& Value)
{
    return ReadTypedReal(Ed->text(), Value);
}

// Offsets of free-point labels and their edits' look: grey and disabled
// when the label is not shown.
void EnableEdits(bool On, std::initializer_list<QLineEdit*> Edits)
{
    for (QLineEdit* e : Edits) {
        e->setEnabled(On);
        // The change is made on a copy and set back, as the widget's own palette is read-only.
        // Without a colour group, setColor covers the disabled state too, so the grey also shows
        // once the edit is disabled.
        QPalette p = e->palette();
        p.setColor(QPalette::Text, On ? QColor(0, 0, 0) : QColor(128, 128, 128));
        e->setPalette(p);
    }
}

// Suggested text heights in millimetres. They are only suggestions, as the combos are editable,
// and each goes through MillimetreTextToFontSize: "2.5" gives a font size of 10, and "1.4" gives
// 5.6, rounded to 6.
QStringList FontSizeItems()
{
    return {QStringLiteral("1.0"), QStringLiteral("1.4"), QStringLiteral("1.8"), QStringLiteral("2.5"),
            QStringLiteral("3.5"), QStringLiteral("5.0"), QStringLiteral("7.0"), QStringLiteral("10.0")};
}

} // namespace

// Turns a height in millimetres into a font size at four units per millimetre, rounded to the
// nearest whole: "3.5" gives 14 and "1.8" gives 7.2, so 7. Text that does not read, zero and
// negative numbers give 8, the size of a 2 mm text. The test is written as !(v > 0) so that a NaN
// falls into that case as well.
int MillimetreTextToFontSize(const QString& Text)
{
    double v = 0;
    if (!ReadTypedReal(Text, v) || !(v > 0))
        return 8;
    return int(std::lround(v * 4));
}

TEnvDlg::TEnvDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EnvDlg"));
    setWindowTitle(QStringLiteral("Opcje"));
    QFont f(QStringLiteral("Arial"));
    // A size in pixels keeps the text height independent of the screen's DPI setting, unlike a
    // size in points.
    f.setPixelSize(13);
    setFont(f);

    auto* layout = new QHBoxLayout(this);
    TabbedNotebook = Named(new QTabWidget(this), "TabbedNotebook");
    // The page functions create the widgets that the connections below use, so all five must run
    // first; until then those member pointers have no widget to connect. Each page is made without
    // a parent, and addTab takes ownership of it.
    TabbedNotebook->addTab(PageOpcje(), QStringLiteral("Opcje"));
    TabbedNotebook->addTab(PageJednostki(), QStringLiteral("Jednostki"));
    TabbedNotebook->addTab(PageWydajnosc(), QStringLiteral("Wydajność"));
    TabbedNotebook->addTab(PagePunkty(), QStringLiteral("Punkty swobodne"));
    TabbedNotebook->addTab(PageTeksty(), QStringLiteral("Teksty"));
    layout->addWidget(TabbedNotebook);
    // OK does not close the dialog by itself: accept is called only after OKBtnClick has passed
    // every check and stored the settings.
    const TOkCancel row = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"),
                                                 .Place = TButtonsPlace::Top,
                                                 .OnOk = [this] {
                                                     if (OKBtnClick())
                                                         accept();
                                                 }});
    OKBtn = row.Ok;
    CancelBtn = row.Cancel;
    layout->addLayout(row.Row);

    // The toggled signal also comes when code changes a box, so the edits follow the state
    // FormShow sets as well as the user's clicks.
    connect(FreeNumberCb, &QCheckBox::toggled, this, [this] { FreeNumberCbClick(); });
    connect(FreeCodeCb, &QCheckBox::toggled, this, [this] { FreeCodeCbClick(); });
    connect(FreeHCb, &QCheckBox::toggled, this, [this] { FreeHCbClick(); });
    connect(FreeCircleCb, &QCheckBox::toggled, this, [this] { FreeCircleCbClick(); });
    connect(FreeNumberFontBtn, &QPushButton::clicked, this, [this] { FreeNumberFontBtnClick(); });
    connect(FreeCodeFontBtn, &QPushButton::clicked, this, [this] { FreeCodeFontBtnClick(); });
    connect(FreeHFontBtn, &QPushButton::clicked, this, [this] { FreeHFontBtnClick(); });
    connect(SymbolNumberFontBtn, &QPushButton::clicked, this, [this] { SymbolNumberFontBtnClick(); });
    connect(SymbolHeightFontBtn, &QPushButton::clicked, this, [this] { SymbolHeightFontBtnClick(); });
    // This signal comes for a picked row, for each typed character and for setCurrentText alike.
    // Code that only wants to display a size therefore has to block the combo's signals, or the
    // working font would be recalculated from the text.
    connect(SymbolNumberFontSize, &QComboBox::currentTextChanged, this, [this] { SymbolNumberFontSizeChange(); });
    connect(SymbolHeightFontSize, &QComboBox::currentTextChanged, this, [this] { SymbolHeightFontSizeChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Held as a replaceable function so that OKBtnClick need not know the main window. With no
    // main window the call does nothing, and the new family is still kept in Cfg.
    OpenSymbolTables = [](int Family) {
        if (MainForm)
            MainForm->OpenSymbolTables(Family);
    };
    // Called last, when all the pages and buttons it prepares exist.
    PrepareDialog(this);
}

QWidget* TEnvDlg::PageOpcje()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* read = Named(new QGroupBox(QStringLiteral("Odczyt map"), page), "GroupBox1");
    auto* rv = new QGridLayout(read);
    RefreshSymbols = Named(new QCheckBox(QStringLiteral("Odświeżaj tabelę symboli przy odczycie"), read), "RefreshSymbols");
    Autosave = Named(new QCheckBox(QStringLiteral("Autozapis co "), read), "Autosave");
    Minut = Named(new QSpinBox(read), "Minut");
    // A spin box clamps what it is given: a stored interval of 200 would show as 120, and OK would
    // then store 120.
    Minut->setRange(0, 120);
    AutosaveName = Named(new QLineEdit(read), "AutosaveName");
    rv->addWidget(RefreshSymbols, 0, 0, 1, 4);
    rv->addWidget(Autosave, 1, 0);
    rv->addWidget(Minut, 1, 1);
    rv->addWidget(new QLabel(QStringLiteral("minut do: "), read), 1, 2);
    rv->addWidget(AutosaveName, 1, 3);
    v->addWidget(read);

    auto* calib = Named(new QGroupBox(QStringLiteral("Kalibracja drukarki"), page), "GroupBox2");
    auto* cf = new QFormLayout(calib);
    PrinterCalibXEd = Named(new QLineEdit(calib), "PrinterCalibXEd");
    PrinterCalibYEd = Named(new QLineEdit(calib), "PrinterCalibYEd");
    Mono = Named(new QCheckBox(QStringLiteral("Druk czarno - biały"), calib), "Mono");
    // The box is the opposite of the setting: ticked means Cfg.UsePrinterCalib is false. FormShow
    // and OKBtnClick both negate it, and the two must stay in step.
    DontUsePrinterCalib = Named(new QCheckBox(QStringLiteral("Wyłącz kalibrację"), calib), "DontUsePrinterCalib");
    cf->addRow(QStringLiteral("Współczynnik kalibracji poziomej:"), PrinterCalibXEd);
    cf->addRow(QStringLiteral("Współczynnik kalibracji pionowej:"), PrinterCalibYEd);
    cf->addRow(Mono);
    cf->addRow(DontUsePrinterCalib);
    v->addWidget(calib);

    PrzesuwMapy = Named(new QCheckBox(QStringLiteral("Przesuw strzałkami odwrotnie niż jest"), page), "PrzesuwMapy");
    ZoomDirection = Named(new QCheckBox(QStringLiteral("Zoom kółkiem odwrotnie niż jest"), page), "ZoomDirection");
    FullScreenCursor = Named(new QCheckBox(QStringLiteral("Kursor myszy na pełny ekran"), page), "FullScreenCursor");
    ChangeActiveLayer = Named(new QCheckBox(QStringLiteral("Zmieniaj aktywną warstwę po zaznaczeniu elementu"), page),
                              "ChangeActiveLayer");
    ChangeLayerFont = Named(new QCheckBox(QStringLiteral("Zmieniaj domyślną czcionkę przy zmianie warstwy"), page),
                            "ChangeLayerFont");
    BitBtn1 = NamedButton(page, "BitBtn1", QStringLiteral("Kolor tła"));
    // The list type is spelled out because the pointers have different classes, from which a plain
    // braced list could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{PrzesuwMapy, ZoomDirection, FullScreenCursor, ChangeActiveLayer,
                                                      ChangeLayerFont, BitBtn1})
        v->addWidget(w);
    v->addStretch();
    return page;
}

QWidget* TEnvDlg::PageJednostki()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* system = Named(new QGroupBox(QStringLiteral("Układ odniesienia"), page), "GroupBox3");
    auto* sv = new QVBoxLayout(system);
    NrStrefy = Named(new QComboBox(system), "NrStrefy");
    // The row number itself is what gets stored in Cfg.Strefa65, so the order of
    // ReferenceSystemNames is part of the meaning of saved settings.
    NrStrefy->addItems(ReferenceSystemNames());
    sv->addWidget(NrStrefy);
    v->addWidget(system);

    TabelaSymboli = Named(new QGroupBox(QStringLiteral("Domyślna tabela symboli"), page), "TabelaSymboli");
    auto* th = new QHBoxLayout(TabelaSymboli);
    // Radio buttons exclude each other among those with the same parent. Giving each choice its
    // own group box is what keeps this pair independent of the angle unit below, with no button
    // group needed.
    TabelaK1 = new QRadioButton(QStringLiteral("K1"), TabelaSymboli);
    TabelaRozp = new QRadioButton(QStringLiteral("Rozporz.min."), TabelaSymboli);
    th->addWidget(TabelaK1);
    th->addWidget(TabelaRozp);
    v->addWidget(TabelaSymboli);

    auto* grid = Named(new QGroupBox(QStringLiteral("Siatka kwadratów"), page), "GroupBox4");
    auto* gf = new QFormLayout(grid);
    GridStepEd = Named(new QLineEdit(grid), "GridStepEd");
    GridDimEd = Named(new QLineEdit(grid), "GridDimEd");
    GridOpis = Named(new QCheckBox(QStringLiteral("Drukuj opis lewego dolnego krzyża"), grid), "GridOpis");
    gf->addRow(QStringLiteral("Krok siatki [cm]:"), GridStepEd);
    gf->addRow(QStringLiteral("Wymiar krzyża [cm]:"), GridDimEd);
    gf->addRow(GridOpis);
    v->addWidget(grid);

    auto* snap = Named(new QGroupBox(QStringLiteral("Siatka punktów do przyciągania (GRID)"), page), "GroupBox5");
    auto* nf = new QFormLayout(snap);
    SnapGridStepEd = Named(new QLineEdit(snap), "SnapGridStepEd");
    nf->addRow(QStringLiteral("Gęstość siatki [m]:"), SnapGridStepEd);
    v->addWidget(snap);

    JK = Named(new QGroupBox(QStringLiteral("Jednostka kąta dla pomiarów"), page), "JK");
    auto* jh = new QHBoxLayout(JK);
    JKStopnie = new QRadioButton(QStringLiteral("Stopnie"), JK);
    JKGrady = new QRadioButton(QStringLiteral("Grady"), JK);
    jh->addWidget(JKStopnie);
    jh->addWidget(JKGrady);
    v->addWidget(JK);

    auto* maps = Named(new QGroupBox(QStringLiteral("Katalog z mapami"), page), "GroupBox6");
    auto* mh = new QHBoxLayout(maps);
    KatalogMap = Named(new QLineEdit(maps), "KatalogMap");
    Button1 = NamedButton(maps, "Button1", QStringLiteral("..."));
    Button1->setToolTip(QStringLiteral("Wybór katalogu"));
    mh->addWidget(KatalogMap);
    mh->addWidget(Button1);
    v->addWidget(maps);
    ChangeZentrixDir = Named(new QCheckBox(QStringLiteral("Zmieniaj katalog przy współpracy z Zentrix"), page),
                             "ChangeZentrixDir");
    v->addWidget(ChangeZentrixDir);
    v->addStretch();
    return page;
}

QWidget* TEnvDlg::PageWydajnosc()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = Named(new QGroupBox(QStringLiteral("Przyspieszanie rysowania:"), page), "GroupBox7");
    auto* bv = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    MinTextHeight = Named(new QSpinBox(box), "MinTextHeight");
    MinTextHeight->setRange(0, 9);
    row->addWidget(new QLabel(QStringLiteral("Nie wyświetlaj tekstów mniejszych niż:"), box));
    row->addWidget(MinTextHeight);
    row->addWidget(new QLabel(QStringLiteral("punkty"), box));
    bv->addLayout(row);
    TextOnlyVect = Named(new QCheckBox(QStringLiteral("Teksty wyświetlaj wektorowo"), box), "TextOnlyVect");
    SymbolicLinesCB = Named(new QCheckBox(QStringLiteral("Stosuj uproszczone wyświetlanie linii."), box), "SymbolicLinesCB");
    TransparentBMP = Named(new QCheckBox(QStringLiteral("Rastry przeźroczyste"), box), "TransparentBMP");
    BitmapPyramid = Named(new QCheckBox(QStringLiteral("Stosuj piramidę rastrów"), box), "BitmapPyramid");
    UndoBitmaps = Named(new QCheckBox(QStringLiteral("Zapamiętuj rastry do operacji \"Cofnij\" (Undo)"), box), "UndoBitmaps");
    ShowSnap = Named(new QCheckBox(QStringLiteral("Pokazuj punkt przyciągania przy rysowaniu"), box), "ShowSnap");
    for (QWidget* w : std::initializer_list<QWidget*>{TextOnlyVect, SymbolicLinesCB, TransparentBMP, BitmapPyramid,
                                                      UndoBitmaps, ShowSnap})
        bv->addWidget(w);
    v->addWidget(box);
    v->addStretch();
    return page;
}

QWidget* TEnvDlg::PagePunkty()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // Builds one label block: a check box, two offset edits and a font button. The last four
    // parameters are references to the dialog's member pointers, so each call fills in the members
    // that the constructor connects and FormShow fills. The object names are passed separately and
    // have to be kept in line with the members by hand.
    const auto block = [&](const QString& Check, const char* CheckName, const QString& Title, const char* DX,
                           const char* DY, const char* FontBtn, QCheckBox*& Cb, QLineEdit*& DXEd, QLineEdit*& DYEd,
                           QPushButton*& Btn) {
        Cb = Named(new QCheckBox(Check, page), CheckName);
        v->addWidget(Cb);
        auto* g = new QGroupBox(Title, page);
        auto* h = new QHBoxLayout(g);
        DXEd = Named(new QLineEdit(g), DX);
        DYEd = Named(new QLineEdit(g), DY);
        Btn = NamedButton(g, FontBtn, QStringLiteral("Czcionka..."));
        h->addWidget(new QLabel(QStringLiteral("odstęp DX:"), g));
        h->addWidget(DXEd);
        h->addWidget(new QLabel(QStringLiteral("DY:"), g));
        h->addWidget(DYEd);
        h->addWidget(new QLabel(QStringLiteral("mm"), g));
        h->addWidget(Btn);
        v->addWidget(g);
    };
    block(QStringLiteral("Pokaż numer"), "FreeNumberCb", QStringLiteral("Prezentacja numeru:"), "FreeNumberDXEd",
          "FreeNumberDYEd", "FreeNumberFontBtn", FreeNumberCb, FreeNumberDXEd, FreeNumberDYEd, FreeNumberFontBtn);
    block(QStringLiteral("Pokaż kod"), "FreeCodeCb", QStringLiteral("Prezentacja kodu:"), "FreeCodeDXEd",
          "FreeCodeDYEd", "FreeCodeFontBtn", FreeCodeCb, FreeCodeDXEd, FreeCodeDYEd, FreeCodeFontBtn);
    block(QStringLiteral("Pokaż H"), "FreeHCb", QStringLiteral("Prezentacja H"), "FreeHDXEd", "FreeHDYEd",
          "FreeHFontBtn", FreeHCb, FreeHDXEd, FreeHDYEd, FreeHFontBtn);
    auto* sym = Named(new QGroupBox(QStringLiteral("Symbol punktu swobodnego"), page), "GroupBox8");
    auto* sh = new QHBoxLayout(sym);
    // Dot and circle are separate check boxes, so a point may have both, either or neither. Only
    // the circle governs the size edit next to them.
    FreePointCb = Named(new QCheckBox(QStringLiteral("Kropka"), sym), "FreePointCb");
    FreeCircleCb = Named(new QCheckBox(QStringLiteral("Kółko"), sym), "FreeCircleCb");
    FreeRadiusEd = Named(new QLineEdit(sym), "FreeRadiusEd");
    sh->addWidget(FreePointCb);
    sh->addWidget(FreeCircleCb);
    sh->addWidget(new QLabel(QStringLiteral("Średnica (mm) :"), sym));
    sh->addWidget(FreeRadiusEd);
    v->addWidget(sym);
    v->addStretch();
    return page;
}

QWidget* TEnvDlg::PageTeksty()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // The same scheme as the blocks on the points page, with a size list in place of the check
    // box; these texts have no on/off switch, so OKBtnClick checks their offsets every time.
    const auto block = [&](const QString& Title, const char* Size, const char* Btn, const char* DX, const char* DY,
                           QComboBox*& SizeCb, QPushButton*& FontBtn, QLineEdit*& DXEd, QLineEdit*& DYEd) {
        auto* g = new QGroupBox(Title, page);
        auto* grid = new QGridLayout(g);
        SizeCb = Named(new QComboBox(g), Size);
        SizeCb->setEditable(true);
        SizeCb->addItems(FontSizeItems());
        // A starting text only: the change handlers are not connected yet, so no font is touched,
        // and FormShow replaces it with the size of the configured font.
        SizeCb->setCurrentText(QStringLiteral("2.5"));
        FontBtn = NamedButton(g, Btn, QStringLiteral("Czcionka..."));
        DXEd = Named(new QLineEdit(g), DX);
        DYEd = Named(new QLineEdit(g), DY);
        grid->addWidget(new QLabel(QStringLiteral("Rozmiar:"), g), 0, 0);
        grid->addWidget(SizeCb, 0, 1);
        grid->addWidget(FontBtn, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("odstęp DX:"), g), 1, 0);
        grid->addWidget(DXEd, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("odstęp DY:"), g), 1, 2);
        grid->addWidget(DYEd, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("mm"), g), 1, 4);
        v->addWidget(g);
    };
    block(QStringLiteral("Wstawianie numerów, domyślna czcionka programu"), "SymbolNumberFontSize",
          "SymbolNumberFontBtn", "SymbolNumberDXEd", "SymbolNumberDYEd", SymbolNumberFontSize, SymbolNumberFontBtn,
          SymbolNumberDXEd, SymbolNumberDYEd);
    block(QStringLiteral("Wstawianie rzędnych H i opisów warstwic"), "SymbolHeightFontSize", "SymbolHeightFontBtn",
          "SymbolHeightDXEd", "SymbolHeightDYEd", SymbolHeightFontSize, SymbolHeightFontBtn, SymbolHeightDXEd,
          SymbolHeightDYEd);
    auto* digits = Named(new QGroupBox(QStringLiteral("Ilość miejsc po przecinku"), page), "GroupBox9");
    auto* df = new QFormLayout(digits);
    ndigXY = Named(new QSpinBox(digits), "ndigXY");
    ndigXY->setRange(0, 10);
    ndigH = Named(new QSpinBox(digits), "ndigH");
    ndigH->setRange(0, 10);
    df->addRow(QStringLiteral("Dla XY i długości:"), ndigXY);
    df->addRow(QStringLiteral("Dla rzędnych H:"), ndigH);
    v->addWidget(digits);
    jedn_pol = Named(new QGroupBox(QStringLiteral("Jednostka pól"), page), "jedn_pol");
    auto* jh = new QHBoxLayout(jedn_pol);
    // Stored in Cfg.jedn_pol as 0, 1 and 2 in this order. FormShow treats any value other than 1
    // or 2 as the first button, so one of the three is selected even for an odd setting.
    JednMetry = new QRadioButton(QStringLiteral("Metry"), jedn_pol);
    JednAry = new QRadioButton(QStringLiteral("Ary"), jedn_pol);
    JednHektary = new QRadioButton(QStringLiteral("Hektary"), jedn_pol);
    jh->addWidget(JednMetry);
    jh->addWidget(JednAry);
    jh->addWidget(JednHektary);
    v->addWidget(jedn_pol);
    v->addStretch();
    return page;
}

QString TEnvDlg::UkladStr(int nr)
{
    return ReferenceSystemName(nr);
}

// Copies Cfg into the widgets and into the working fonts that the font buttons edit. A setting
// added to the dialog needs a line here and its counterpart in OKBtnClick; with only the latter,
// OK would store whatever the widget happened to hold.
void TEnvDlg::FormShow()
{
    RefreshSymbols->setChecked(Cfg.RefreshSymbols);
    Autosave->setChecked(Cfg.AutoSave);
    Minut->setValue(Cfg.AutosaveInterval);
    AutosaveName->setText(Cfg.autosavename);
    // OK reads this text back, so the stored factor keeps no more than the five decimals shown:
    // 1.0001234 appears as 1.00012 and is saved that way. The other real-number fields behave
    // alike with their own number of decimals.
    PrinterCalibXEd->setText(FormatDecimals(5, Cfg.PrinterCalibX));
    PrinterCalibYEd->setText(FormatDecimals(5, Cfg.PrinterCalibY));
    Mono->setChecked(Cfg.mono);
    DontUsePrinterCalib->setChecked(!Cfg.UsePrinterCalib);
    PrzesuwMapy->setChecked(Cfg.PrzesuwMapy);
    ZoomDirection->setChecked(Cfg.ZoomDirection);
    FullScreenCursor->setChecked(Cfg.FullScreenCursor);
    ChangeActiveLayer->setChecked(Cfg.ChangeActiveLayer);
    ChangeLayerFont->setChecked(Cfg.ChangeLayerFont);

    // A number outside the list falls back to the first system. Confirming the dialog then stores
    // 0 in place of the bad value.
    NrStrefy->setCurrentIndex(Cfg.Strefa65 >= 0 && Cfg.Strefa65 < NrStrefy->count() ? Cfg.Strefa65 : 0);
    (Cfg.TabelaSymboli == 1 ? TabelaRozp : TabelaK1)->setChecked(true);
    GridStepEd->setText(FormatDecimals(2, Cfg.GridStep));
    GridDimEd->setText(FormatDecimals(2, Cfg.GridDim));
    GridOpis->setChecked(Cfg.GridOpis);
    SnapGridStepEd->setText(FormatDecimals(2, Cfg.SnapGridStep));
    (Cfg.jk == 1 ? JKGrady : JKStopnie)->setChecked(true);
    KatalogMap->setText(Cfg.KatalogMap);
    ChangeZentrixDir->setChecked(Cfg.ChangeZentrixDir);

    MinTextHeight->setValue(Cfg.MinTextHeight);
    TextOnlyVect->setChecked(Cfg.TextOnlyVector);
    SymbolicLinesCB->setChecked(Cfg.SymbolicLine);
    TransparentBMP->setChecked(Cfg.TransparentBMP);
    BitmapPyramid->setChecked(Cfg.BitmapPyramid);
    UndoBitmaps->setChecked(Cfg.UndoBitmaps);
    ShowSnap->setChecked(Cfg.ShowSnap);

    FreeNumberCb->setChecked(Cfg.FreeNumber);
    FreeNumberDXEd->setText(QString::number(Cfg.FreeNumberDX));
    FreeNumberDYEd->setText(QString::number(Cfg.FreeNumberDY));
    FreeNumberFont = Cfg.FreeNumberFont;
    FreeCodeCb->setChecked(Cfg.FreeCode);
    FreeCodeDXEd->setText(QString::number(Cfg.FreeCodeDX));
    FreeCodeDYEd->setText(QString::number(Cfg.FreeCodeDY));
    FreeCodeFont = Cfg.FreeCodeFont;
    FreeHCb->setChecked(Cfg.FreeH);
    FreeHDXEd->setText(QString::number(Cfg.FreeHDX));
    FreeHDYEd->setText(QString::number(Cfg.FreeHDY));
    FreeHFont = Cfg.FreeHFont;
    FreePointCb->setChecked(Cfg.FreePoint);
    FreeCircleCb->setChecked(Cfg.FreeCircle);
    FreeRadiusEd->setText(FormatDecimals(1, Cfg.FreeRadius));
    // The toggled handlers run only on a change of state.
    FreeNumberCbClick();
    FreeCodeCbClick();
    FreeHCbClick();
    FreeCircleCbClick();

    SymbolNumberFont = Cfg.SymbolNumberFont;
    // The setting is a number while the dialog works with a bool: 181 reads as true and everything
    // else as false. OKBtnClick writes 181 or 182, so a stored 0 comes back as 182.
    SymbolNumberFontHide = Cfg.SymbolNumberFontHide == 181;
    SymbolHeightFont = Cfg.SymbolHeightFont;
    {
        // Showing the size must not round the working font's size.
        const QSignalBlocker a(SymbolNumberFontSize), b(SymbolHeightFontSize);
        // The two signal blockers last to the end of this inner block, so typing in the lists
        // afterwards reaches the change handlers again.
        SymbolNumberFontSize->setCurrentText(FontHeightText(SymbolNumberFont.Size));
        SymbolHeightFontSize->setCurrentText(FontHeightText(SymbolHeightFont.Size));
    }
    SymbolNumberDXEd->setText(FormatDecimals(1, Cfg.SymbolNumberDX));
    SymbolNumberDYEd->setText(FormatDecimals(1, Cfg.SymbolNumberDY));
    SymbolHeightDXEd->setText(FormatDecimals(1, Cfg.SymbolHeightDX));
    SymbolHeightDYEd->setText(FormatDecimals(1, Cfg.SymbolHeightDY));
    ndigXY->setValue(Cfg.ndigXY);
    ndigH->setValue(Cfg.ndigH);
    (Cfg.jedn_pol == 2 ? JednHektary : Cfg.jedn_pol == 1 ? JednAry : JednMetry)->setChecked(true);
}

// Reports a bad field and takes the user to it. It returns false in every case so that a check in
// OKBtnClick can end with "return Refuse(...)". The page is switched before the focus is set,
// because a field on a hidden page could not take the focus at once.
bool TEnvDlg::Refuse(const QString& Message, int Page, QWidget* Field)
{
    Prompt().Message(Message, UserPrompt::Kind::Error);
    TabbedNotebook->setCurrentIndex(Page);
    Field->setFocus();
    return false;
}

// Works in two passes. The first only tries the numeric texts and stops at the first bad one,
// going through the points, texts, units and options pages in that order; Cfg has not been written
// by then. The second stores everything and returns true, which lets the OK button close the
// dialog. A new field that can fail needs its check in the first pass, or a refusal could leave
// the settings half stored.
bool TEnvDlg::OKBtnClick()
{
    // Every value is read before anything is stored.
    int iv = 0;
    // Scratch targets for the first pass, where only success matters. The second pass reads the
    // same texts again, this time into Cfg.
    double rv = 0;
    const struct {
        QCheckBox* Cb;
        QLineEdit* DX;
        QLineEdit* DY;
    } freeBlocks[] = {{FreeNumberCb, FreeNumberDXEd, FreeNumberDYEd},
                      {FreeCodeCb, FreeCodeDXEd, FreeCodeDYEd},
                      {FreeHCb, FreeHDXEd, FreeHDYEd}};
    // A block whose box is off is skipped: its edits are disabled, so the user could not correct a
    // bad text there without first switching the label on.
    for (const auto& b : freeBlocks) {
        if (!b.Cb->isChecked())
            continue;
        for (QLineEdit* e : {b.DX, b.DY})
            if (!ReadInt(e, iv))
                return Refuse(IntegerMessage, PagePunktyIndex, e);
    }
    // The radius follows the same rule and is tested only while the circle is on, when its edit is
    // enabled.
    if (FreeCircleCb->isChecked() && !ReadReal(FreeRadiusEd, rv))
        return Refuse(BadRealNumberMessage(), PagePunktyIndex, FreeRadiusEd);
    for (QLineEdit* e : {SymbolNumberDXEd, SymbolNumberDYEd, SymbolHeightDXEd, SymbolHeightDYEd})
        if (!ReadReal(e, rv))
            return Refuse(BadRealNumberMessage(), PageTekstyIndex, e);
    for (QLineEdit* e : {GridStepEd, GridDimEd, SnapGridStepEd})
        if (!ReadReal(e, rv))
            return Refuse(BadRealNumberMessage(), PageJednostkiIndex, e);
    // The snap grid divides by its step as the cross grid does.
    for (QLineEdit* e : {GridStepEd, SnapGridStepEd})
        if (ReadReal(e, rv) && !(rv > 0))
            return Refuse(PositiveMessage, PageJednostkiIndex, e);
    for (QLineEdit* e : {PrinterCalibXEd, PrinterCalibYEd})
        if (!ReadReal(e, rv))
            return Refuse(BadRealNumberMessage(), PageOpcjeIndex, e);

    // The symbol tables are opened only when the family really changes. Cfg gets the new family
    // before the call, so code reached through OpenSymbolTables that looks at Cfg already sees it.
    const int family = TabelaRozp->isChecked() ? 1 : 0;
    if (family != Cfg.TabelaSymboli) {
        Cfg.TabelaSymboli = family;
        if (OpenSymbolTables)
            OpenSymbolTables(family);
    }

    // A disabled offset edit is not checked: text that does not read keeps
    // the value it had.
    Cfg.FreeNumber = FreeNumberCb->isChecked();
    ReadInt(FreeNumberDXEd, Cfg.FreeNumberDX);
    ReadInt(FreeNumberDYEd, Cfg.FreeNumberDY);
    Cfg.FreeNumberFont = FreeNumberFont;
    Cfg.FreeCode = FreeCodeCb->isChecked();
    ReadInt(FreeCodeDXEd, Cfg.FreeCodeDX);
    ReadInt(FreeCodeDYEd, Cfg.FreeCodeDY);
    Cfg.FreeCodeFont = FreeCodeFont;
    Cfg.FreeH = FreeHCb->isChecked();
    ReadInt(FreeHDXEd, Cfg.FreeHDX);
    ReadInt(FreeHDYEd, Cfg.FreeHDY);
    Cfg.FreeHFont = FreeHFont;
    Cfg.FreePoint = FreePointCb->isChecked();
    Cfg.FreeCircle = FreeCircleCb->isChecked();
    ReadReal(FreeRadiusEd, Cfg.FreeRadius);
    ReadReal(SymbolNumberDXEd, Cfg.SymbolNumberDX);
    ReadReal(SymbolNumberDYEd, Cfg.SymbolNumberDY);
    Cfg.SymbolNumberFont = SymbolNumberFont;
    Cfg.SymbolNumberFontHide = SymbolNumberFontHide ? 181 : 182;
    ReadReal(SymbolHeightDXEd, Cfg.SymbolHeightDX);
    ReadReal(SymbolHeightDYEd, Cfg.SymbolHeightDY);
    Cfg.SymbolHeightFont = SymbolHeightFont;
    Cfg.ndigXY = ndigXY->value();
    Cfg.ndigH = ndigH->value();
    // The reverse of the choice made in FormShow; with neither of the other two buttons on, the
    // unit is 0.
    Cfg.jedn_pol = JednHektary->isChecked() ? 2 : JednAry->isChecked() ? 1 : 0;
    Cfg.PrzesuwMapy = PrzesuwMapy->isChecked();
    Cfg.ZoomDirection = ZoomDirection->isChecked();
    Cfg.FullScreenCursor = FullScreenCursor->isChecked();
    Cfg.ShowSnap = ShowSnap->isChecked();
    Cfg.SymbolicLine = SymbolicLinesCB->isChecked();
    Cfg.TextOnlyVector = TextOnlyVect->isChecked();
    Cfg.TransparentBMP = TransparentBMP->isChecked();
    Cfg.BitmapPyramid = BitmapPyramid->isChecked();
    Cfg.UndoBitmaps = UndoBitmaps->isChecked();
    // The first pass has already refused steps of zero or less, so what is stored here is greater
    // than zero.
    ReadReal(GridStepEd, Cfg.GridStep);
    ReadReal(SnapGridStepEd, Cfg.SnapGridStep);
    Cfg.ChangeLayerFont = ChangeLayerFont->isChecked();
    ReadReal(GridDimEd, Cfg.GridDim);
    ReadReal(PrinterCalibXEd, Cfg.PrinterCalibX);
    ReadReal(PrinterCalibYEd, Cfg.PrinterCalibY);
    Cfg.MinTextHeight = MinTextHeight->value();
    Cfg.RefreshSymbols = RefreshSymbols->isChecked();
    Cfg.AutoSave = Autosave->isChecked();
    Cfg.AutosaveInterval = Minut->value();
    Cfg.autosavename = AutosaveName->text();
    Cfg.GridOpis = GridOpis->isChecked();
    Cfg.mono = Mono->isChecked();
    Cfg.ChangeZentrixDir = ChangeZentrixDir->isChecked();
    Cfg.ChangeActiveLayer = ChangeActiveLayer->isChecked();
    Cfg.UsePrinterCalib = !DontUsePrinterCalib->isChecked();
    Cfg.Strefa65 = NrStrefy->currentIndex();
    // The two directions are not settings of their own but follow from the reference system: row 9
    // sets both to 1, any other row sets both to 0. Putting a new name ahead of that row in the
    // list would shift the number and break this test.
    Cfg.DirectionX = Cfg.DirectionY = Cfg.Strefa65 == 9 ? 1 : 0;
    // The view keeps its own copy of the background colour, so it has to be handed over here;
    // there may be no view yet.
    if (MapViewport)
        MapViewport->BackgroundColor = Cfg.BackgroundColor;
    Cfg.jk = JKGrady->isChecked() ? 1 : 0;
    Cfg.TabelaSymboli = family;
    Cfg.KatalogMap = KatalogMap->text();
    return true;
}

// Like its three neighbours, called both by the toggled signal and directly by FormShow, so it
// takes the state from the box and not from an argument. Only the edits are switched: the font
// button stays usable while the label is off.
void TEnvDlg::FreeNumberCbClick()
{
    EnableEdits(FreeNumberCb->isChecked(), {FreeNumberDXEd, FreeNumberDYEd});
}

void TEnvDlg::FreeCodeCbClick()
{
    EnableEdits(FreeCodeCb->isChecked(), {FreeCodeDXEd, FreeCodeDYEd});
}

void TEnvDlg::FreeHCbClick()
{
    EnableEdits(FreeHCb->isChecked(), {FreeHDXEd, FreeHDYEd});
}

void TEnvDlg::FreeCircleCbClick()
{
    EnableEdits(FreeCircleCb->isChecked(), {FreeRadiusEd});
}

// The free-point label fonts are working copies too: a font chosen and then
// cancelled with the dialog does not reach the labels.
void TEnvDlg::FreeNumberFontBtnClick()
{
    Prompt().ChooseFont(FreeNumberFont);
}

void TEnvDlg::FreeCodeFontBtnClick()
{
    Prompt().ChooseFont(FreeCodeFont);
}

void TEnvDlg::FreeHFontBtnClick()
{
    Prompt().ChooseFont(FreeHFont);
}

// Edits the working font and its hide flag together; Cfg receives them on OK. After a choice the
// size list is updated with its signals blocked until the function returns. Otherwise the
// displayed text would go back through SymbolNumberFontSizeChange and replace the exact size just
// chosen with one worked out from the text.
void TEnvDlg::SymbolNumberFontBtnClick()
{
    TFontDlg& dlg = FontDlg();
    dlg.SetFont(SymbolNumberFont, SymbolNumberFontHide);
    if (!dlg.ExecuteAssign(SymbolNumberFont, SymbolNumberFontHide))
        return;
    const QSignalBlocker block(SymbolNumberFontSize);
    SymbolNumberFontSize->setCurrentText(FontHeightText(SymbolNumberFont.Size));
}

// Works like the number font, except that this font has no hide flag in the settings: the font
// dialog is given false and the flag it returns is dropped.
void TEnvDlg::SymbolHeightFontBtnClick()
{
    TFontDlg& dlg = FontDlg();
    dlg.SetFont(SymbolHeightFont, false);
    bool hide = false;
    if (!dlg.ExecuteAssign(SymbolHeightFont, hide))
        return;
    const QSignalBlocker block(SymbolHeightFontSize);
    SymbolHeightFontSize->setCurrentText(FontHeightText(SymbolHeightFont.Size));
}

// Runs on every keystroke, so the size passes through intermediate values: typing "2.5" gives 8
// after the "2" and ends at 10. An emptied field gives 8. Only the size changes, and the typeface
// chosen with the button stays.
void TEnvDlg::SymbolNumberFontSizeChange()
{
    SymbolNumberFont.Size = MillimetreTextToFontSize(SymbolNumberFontSize->currentText());
}

void TEnvDlg::SymbolHeightFontSizeChange()
{
    SymbolHeightFont.Size = MillimetreTextToFontSize(SymbolHeightFontSize->currentText());
}

void TEnvDlg::BitBtn1Click()
{
    // The chooser starts from its own last colour, not the map's.
    TColor c = lastColor_;
    if (!Prompt().ChooseColor(c))
        return;
    // Kept only after a confirmed choice, so a cancelled chooser does not change where the next
    // one starts.
    lastColor_ = c;
    Cfg.BackgroundColor = c;
}

// The chosen folder only replaces the text in the edit. Cfg.KatalogMap gets it on OK, and a
// cancelled choice leaves the text alone.
void TEnvDlg::Button1Click()
{
    QString dir;
    if (Prompt().ChooseFolder(QStringLiteral("Wybór katalogu"), dir))
        KatalogMap->setText(dir);
}

// Shows the settings modally and returns true only when they were accepted and stored. A Page
// outside the tabs, such as -1, leaves the tab that was open last time.
bool TEnvDlg::Execute(QWidget* parent, int Page)
{
    TEnvDlg& dlg = EnvDlg();
    if (Page >= 0 && Page < dlg.TabbedNotebook->count())
        dlg.TabbedNotebook->setCurrentIndex(Page);
    dlg.FormShow();
    if (parent) {
        // The parent may be a widget deep inside a window, so the centre is taken from its
        // top-level window. adjustSize comes first because a dialog not yet shown has no final
        // size. With a centre at (500, 400), a dialog of 600 by 300 goes to (200, 250).
        const QRect r = parent->window()->frameGeometry();
        dlg.adjustSize();
        dlg.move(r.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    }
    return ShowModal(dlg) == QDialog::Accepted;
}

// The dialog has no parent, so no window deletes it; it stays until FreeEnvDlg.
TEnvDlg& EnvDlg()
{
    if (!g_envDlg)
        g_envDlg = std::make_unique<TEnvDlg>();
    return *g_envDlg;
}

// Invalidates references handed out earlier. A later EnvDlg call would build a new dialog, whose
// fields are blank or at their defaults until FormShow fills them.
void FreeEnvDlg()
{
    g_envDlg.reset();
}
