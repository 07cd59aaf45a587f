/*
 * Edits a table in a grid, stores it in files, imports text reports into it and places it on the
 * map as a drawing. Table holds the data and the grid only displays it: a command changes Table
 * and calls RefreshGrid, while typing in a cell or dragging a header border is copied back into
 * Table. Table counts rows and columns from 1, the grid from 0. The changed flag decides whether
 * clearing, reading, importing or closing first asks about saving. One dialog is kept between
 * uses, and drawing relies on that, as the map click comes after the window has closed.
 */
#include "ui/dialogs/Dlgtabel.h"

#include "document/Globals.h"
#include "document/Settings.h"
#include "document/render/View.h"
#include "platform/DecimalSeparator.h"
#include "platform/IniFile.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/FileDialog.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The order of the pairs matters: reading selects filter 1 and importing filter 2, counted from 1.
const QString TableFilter =
    QStringLiteral("Tabelki (*.tvb)|*.tvb|Raporty (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*");

std::unique_ptr<TTabelDlg> g_tabelDlg;

// Paper metres per pixel of the screen along the map's Y (widths) and X
// (heights); a program without a screen viewport takes 96 pixels an inch.
double PixelY()
{
    // The fallback is about 0.000265 m, so a column of 100 pixels counts as 26.46 mm.
    return MapViewport && MapViewport->PixelSizeY > 0 ? MapViewport->PixelSizeY : 0.0254 / 96;
}

double PixelX()
{
    return MapViewport && MapViewport->PixelSizeX > 0 ? MapViewport->PixelSizeX : 0.0254 / 96;
}

QString Millimetres(double Value)
{
    // asprintf writes a dot whatever the locale, so the dot is then exchanged for the program's
    // own separator.
    QString s = QString::asprintf("%0.2f", Value);
    s.replace(QLatin1Char('.'), GetDecimalSeparator());
    return s;
}

// A size in millimetres typed by the user; false (with the message) for
// anything but a positive number.
bool ReadSize(const QString& Text, double& Value)
{
    // Value is compared only after the text was read as a number, so a failed read never depends
    // on what Value held before.
    if (ReadTypedReal(Text, Value) && Value > 0)
        return true;
    ShowError(QStringLiteral("Nieprawidłowa liczba dodatnia ") + SeparatorHint());
    return false;
}

} // namespace

TTabelDlg::TTabelDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TabelDlg"));
    setWindowTitle(QStringLiteral("Tabelka"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // A hint has the form "short|long": the part before the bar goes to the button helper and the
    // part after it to the status tip. A hint without a bar, like that of "Import", serves as
    // both.
    const auto button = [this, bar](QPushButton*& b, const char* Name, const QString& Text, const QString& Hint) {
        b = NamedButton(this, Name, Text, Hint.section(QLatin1Char('|'), 0, 0));
        b->setStatusTip(Hint.section(QLatin1Char('|'), -1));
        bar->addWidget(b);
    };
    button(SaveBtn, "SaveBtn", QStringLiteral("Zapisz"), QStringLiteral("Zapisz|Zapisuje tabelkę na dysk"));
    button(ReadBtn, "ReadBtn", QStringLiteral("Odczyt"), QStringLiteral("Odczyt|Odczytuje tabelę zapisana na dysk"));
    button(FontBtn, "FontBtn", QStringLiteral("Czcionka"), QStringLiteral("Czcionka|Zmienia wielkość i rodzaj liter"));
    button(ClearBtn, "ClearBtn", QStringLiteral("Wyczyść"), QStringLiteral("Wyczyść|Kasuje dane z tabeli"));
    button(ImportBtn, "ImportBtn", QStringLiteral("Import"), QStringLiteral("Import raportu tekstowego z Zentrix"));
    bar->addWidget(new QLabel(QStringLiteral("Wierszy:"), this));
    IleWierszy = new QSpinBox(this);
    IleWierszy->setRange(1, T_Tabel::SpinRows);
    IleWierszy->setValue(10);
    bar->addWidget(IleWierszy);
    bar->addWidget(new QLabel(QStringLiteral("Kolumn:"), this));
    IleKolumn = new QSpinBox(this);
    IleKolumn->setRange(1, T_Tabel::SpinColumns);
    IleKolumn->setValue(4);
    bar->addWidget(IleKolumn);
    bar->addStretch();
    layout->addLayout(bar);

    Grid = new QTableWidget(this);
    // Without a zero minimum Qt would widen narrow sections, and the grid would show sizes other
    // than those in Table.
    Grid->horizontalHeader()->setMinimumSectionSize(0);
    Grid->verticalHeader()->setMinimumSectionSize(0);
    // The fixed row and column are not used for data.
    Grid->horizontalHeader()->setFixedHeight(4);
    Grid->verticalHeader()->setFixedWidth(4);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Grid, 1);

    RysujBtn = NamedButton(this, "RysujBtn", QStringLiteral("Rysuj"));
    // Closing asks to save a changed table: reject() does it, for the
    // window's own close too. "Zapisz" stays the default the dialog opens on.
    const TCloseButton close = CloseButton(
        this, {.Text = QStringLiteral("Zamknij"), .Name = "BitBtn2", .Accepts = false, .Default = false});
    BitBtn2 = close.Button;
    close.Row->insertWidget(close.Row->indexOf(BitBtn2), RysujBtn);
    layout->addLayout(close.Row);

    GridPopup = new QMenu(this);
    QAction* title = GridPopup->addAction(QStringLiteral("Wyrównanie:"));
    title->setEnabled(false);
    // Adds an entry to the pop-up menu and the same action to the dialog itself. The second step
    // makes the shortcut work while the menu is closed, with the focus anywhere inside the dialog.
    const auto item = [this](const QString& Text, const QKeySequence& Key, auto Slot) {
        QAction* a = GridPopup->addAction(Text);
        a->setShortcut(Key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    item(QStringLiteral("Do &lewej"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] { PmnPClick(T_Tabel::alLeft); });
    item(QStringLiteral("C&entralnie"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { PmnPClick(T_Tabel::alCentre); });
    item(QStringLiteral("Do p&rawej"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { PmnPClick(T_Tabel::alRight); });
    GridPopup->addSeparator();
    item(QStringLiteral("Usuń &wiersz"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { DeleteRowClick(); });
    item(QStringLiteral("&Usuń kolumnę"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete),
         [this] { DeleteColumnClick(); });
    item(QStringLiteral("W&staw wiersz"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { InsertRowClick(); });
    item(QStringLiteral("Ws&taw kolumnę"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert),
         [this] { InsertColumnClick(); });
    GridPopup->addSeparator();
    item(QStringLiteral("Ustaw &szerokość"), QKeySequence(), [this] { SetWidthClick(); });
    item(QStringLiteral("U&staw wysokość"), QKeySequence(), [this] { SetHeightClick(); });
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { GridPopup->popup(Grid->viewport()->mapToGlobal(p)); });

    // The spin boxes are connected after their ranges and starting values were set, so building
    // the window does not resize Table through the handlers.
    connect(IleKolumn, &QSpinBox::valueChanged, this, [this](int v) { IleKolumnChange(v); });
    connect(IleWierszy, &QSpinBox::valueChanged, this, [this](int v) { IleWierszyChange(v); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(ReadBtn, &QPushButton::clicked, this, [this] { ReadBtnClick(); });
    connect(FontBtn, &QPushButton::clicked, this, [this] { CzcionkaClick(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
    connect(RysujBtn, &QPushButton::clicked, this, [this] { RysujBtnClick(); });
    // cellChanged and sectionResized also fire when the program fills the grid; refreshing_ lets
    // the handlers tell that from the user's work.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) { CellEdited(r, c); });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int size) { SectionResized(true, i, size); });
    connect(Grid->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int size) { SectionResized(false, i, size); });

    PrepareDialog(this);
    // The starting table takes the font from the settings and its 10 rows by 4 columns from the
    // spin boxes, and only then is the grid filled.
    Table.Font = Cfg.TabelFont;
    Table.Resize(IleWierszy->value(), IleKolumn->value());
    RefreshGrid();
    changed = false;
    // The grid's font goes to the settings file while the wizard exists.
    GetSettingsHooks().TabelWizardFont = &Table.Font;
    resize(560, 360);
}

// The settings hook points into this object, so it has to be cleared before Table goes. The
// comparison leaves the hook alone if it points to another font by then.
TTabelDlg::~TTabelDlg()
{
    if (GetSettingsHooks().TabelWizardFont == &Table.Font)
        GetSettingsHooks().TabelWizardFont = nullptr;
}

// Brings the whole grid in line with Table: font, counts, sizes, texts and alignment. It has to
// follow each change made to Table by a command, or the grid shows the old state. Cell (r, c) of
// Table sits at item (r - 1, c - 1).
void TTabelDlg::RefreshGrid()
{
    // While this is set, the signals raised by the filling below are ignored; otherwise they would
    // write back into Table and mark it as changed.
    refreshing_ = true;
    Grid->setFont(Table.Font.ToQFont());
    Grid->setRowCount(Table.Rows());
    Grid->setColumnCount(Table.Cols());
    for (int c = 1; c <= Table.Cols(); ++c)
        Grid->setColumnWidth(c - 1, Table.ColWidth(c));
    for (int r = 1; r <= Table.Rows(); ++r) {
        Grid->setRowHeight(r - 1, Table.RowHeight(r));
        for (int c = 1; c <= Table.Cols(); ++c) {
            QTableWidgetItem* it = Grid->item(r - 1, c - 1);
            // Cells that are new since the last refresh have no item yet. setItem passes ownership
            // to the grid.
            if (!it) {
                it = new QTableWidgetItem;
                Grid->setItem(r - 1, c - 1, it);
            }
            it->setText(Table.Cell(r, c));
            // Table keeps one alignment for a whole column, so it is repeated on each cell of that
            // column.
            const T_Tabel::TAlign a = Table.Align(c);
            it->setTextAlignment(Qt::AlignTop
                                 | (a == T_Tabel::alCentre  ? Qt::AlignHCenter
                                    : a == T_Tabel::alRight ? Qt::AlignRight
                                                            : Qt::AlignLeft));
        }
    }
    // The spin edits follow the table without running their handlers.
    const QSignalBlocker rows(IleWierszy), cols(IleKolumn);
    // A table larger than the usual limit raises the maximum first, as setValue would otherwise
    // cut the number down and show a wrong count. The limit returns to normal with the next
    // smaller table.
    IleWierszy->setMaximum(std::max(T_Tabel::SpinRows, Table.Rows()));
    IleKolumn->setMaximum(std::max(T_Tabel::SpinColumns, Table.Cols()));
    IleWierszy->setValue(Table.Rows());
    IleKolumn->setValue(Table.Cols());
    refreshing_ = false;
}

// Copies a cell the user typed into over to Table, moving from the grid's 0-based indexes to
// Table's 1-based ones.
void TTabelDlg::CellEdited(int Row, int Col)
{
    if (refreshing_)
        return;
    if (QTableWidgetItem* it = Grid->item(Row, Col)) {
        Table.SetCell(Row + 1, Col + 1, it->text());
        changed = true;
    }
}

// Takes over the size of a dragged header border in screen pixels, the unit in which Table keeps
// widths and heights.
void TTabelDlg::SectionResized(bool Column, int Index, int Size)
{
    if (refreshing_)
        return;
    if (Column)
        Table.SetColWidth(Index + 1, Size);
    else
        Table.SetRowHeight(Index + 1, Size);
}

// Reached only when the user changes the number, since RefreshGrid blocks the spin boxes' signals
// while it sets them. The row count is passed on unchanged.
void TTabelDlg::IleKolumnChange(int Value)
{
    Table.Resize(Table.Rows(), Value);
    RefreshGrid();
    changed = true;
}

void TTabelDlg::IleWierszyChange(int Value)
{
    Table.Resize(Value, Table.Cols());
    RefreshGrid();
    changed = true;
}

void TTabelDlg::PmnPClick(T_Tabel::TAlign Align)
{
    // Acts on the column of the current cell, even if the selection spans several; -1 means that
    // there is no current cell.
    const int c = Grid->currentColumn();
    if (c < 0)
        return;
    Table.SetAlign(c + 1, Align);
    RefreshGrid();
    changed = true;
}

void TTabelDlg::CzcionkaClick()
{
    TFontDlg& dlg = FontDlg();
    // The font dialog works on copies, so cancelling leaves Table untouched.
    TFont font = Table.Font;
    bool hide = Table.HideFont;
    dlg.SetFont(font, hide);
    if (!dlg.ExecuteAssign(font, hide))
        return;
    Table.Font = font;
    Table.HideFont = hide;
    // All rows get the height of the new font plus 4 pixels, so a font 16 pixels high gives rows
    // of 20. Heights set by hand before are replaced.
    Table.SetAllRowHeights(QFontMetrics(font.ToQFont()).height() + 4);
    RefreshGrid();
}

void TTabelDlg::ClearBtnClick()
{
    // False means the user cancelled the question or the saving, and the data must then stay.
    if (!SaveChanged())
        return;
    Table.Clear();
    RefreshGrid();
}

void TTabelDlg::DeleteRowClick()
{
    Table.DeleteRow(Grid->currentRow() + 1);
    RefreshGrid();
    changed = true;
}

void TTabelDlg::DeleteColumnClick()
{
    Table.DeleteColumn(Grid->currentColumn() + 1);
    RefreshGrid();
    changed = true;
}

void TTabelDlg::InsertRowClick()
{
    // Without a current cell the index -1 is raised to 0 and the new row is row 1. With the third
    // row current, index 2, row 3 is passed.
    Table.InsertRow(std::max(Grid->currentRow(), 0) + 1);
    RefreshGrid();
    changed = true;
}

void TTabelDlg::InsertColumnClick()
{
    Table.InsertColumn(std::max(Grid->currentColumn(), 0) + 1);
    RefreshGrid();
    changed = true;
}

void TTabelDlg::SetWidthClick()
{
    const int c = Grid->currentColumn() + 1;
    if (c < 1)
        return;
    QString typed = Millimetres(Table.ColWidth(c) * PixelY() * 1000);
    // Cancelling or emptying the field ends quietly; other unusable text gets the message from
    // ReadSize.
    if (!Prompt().InputQuery(QStringLiteral("Szerokość kolumny"), QStringLiteral("Podaj szerokość (w mm)"), typed)
        || typed.isEmpty())
        return;
    double mm = 0;
    if (!ReadSize(typed, mm))
        return;
    // Sizes are whole pixels, so the typed value is rounded. At 96 pixels an inch 10 mm is 37.8
    // pixels, stored as 38, and the next question proposes 10.05.
    Table.SetColWidth(c, int(std::lround(mm / 1000 / PixelY())));
    RefreshGrid();
    changed = true;
}

void TTabelDlg::SetHeightClick()
{
    const int r = Grid->currentRow() + 1;
    if (r < 1)
        return;
    QString typed = Millimetres(Table.RowHeight(r) * PixelX() * 1000);
    if (!Prompt().InputQuery(QStringLiteral("Wysokość wiersza"), QStringLiteral("Podaj wysokość (w mm)"), typed)
        || typed.isEmpty())
        return;
    double mm = 0;
    if (!ReadSize(typed, mm))
        return;
    // Heights run along the map's X, so the other pixel size is used than for widths, both here
    // and in the proposal above. At 96 pixels an inch 5 mm gives 18.9, stored as 19.
    Table.SetRowHeight(r, int(std::lround(mm / 1000 / PixelX())));
    RefreshGrid();
    changed = true;
}

// Call this before anything that discards the table. True means the caller may go on: nothing was
// changed, the table was saved, or the user chose not to save it.
bool TTabelDlg::SaveChanged()
{
    if (!changed)
        return true;
    switch (Prompt().AskYesNoCancel(QStringLiteral("Tabela była zmieniona. Zapisać na dysk ?"))) {
    case UserPrompt::Answer::Cancel:
    case UserPrompt::Answer::Abort:
        return false;
    case UserPrompt::Answer::Yes:
        // A save the user cancelled keeps the table unsaved.
        if (!SaveBtnClick())
            return false;
        break;
    case UserPrompt::Answer::No:
        break;
    }
    changed = false;
    return true;
}

// Returns true only when the file was really written, and the changed flag is cleared only then.
// Cancelling the file dialog and a failed write both give false, which makes SaveChanged stop its
// caller.
bool TTabelDlg::SaveBtnClick()
{
    TFileDialog dialog(TFileDialog::fdSave, TableFilter);
    dialog.DefaultExt = QStringLiteral("tvb");
    dialog.OverwritePrompt = true;
    if (!dialog.Execute())
        return false;
    IniFile file(dialog.FileName);
    Table.Write(file, PixelY());
    if (!file.UpdateFile()) {
        ShowError(QStringLiteral("Błąd podczas zapisu danych do pliku !"));
        return false;
    }
    changed = false;
    return true;
}

void TTabelDlg::ReadBtnClick()
{
    TFileDialog dialog(TFileDialog::fdOpen, TableFilter);
    dialog.FilterIndex = 1;
    // The file is chosen first, so cancelling that choice never raises the question about saving.
    // The chosen file is opened only after the question, so a table just saved under the same name
    // is read back in its new state.
    if (!dialog.Execute() || !SaveChanged())
        return;
    const IniFile file(dialog.FileName);
    QString warning;
    Table.Read(file, PixelY(), warning);
    RefreshGrid();
    changed = false;
    // The warning comes last, when the grid already shows what was read.
    if (!warning.isEmpty())
        ShowMessage(warning);
}

void TTabelDlg::ImportBtnClick()
{
    TFileDialog dialog(TFileDialog::fdOpen, TableFilter);
    dialog.FilterIndex = 2;
    if (!dialog.Execute() || !SaveChanged())
        return;
    QString text;
    // The text goes into a separate string, so a file that cannot be read leaves Table as it was.
    if (!ReadCp1250File(dialog.FileName, text)) {
        ShowError(QStringLiteral("Błąd podczas odczytu danych z pliku !"));
        return;
    }
    Table.ImportReport(text);
    RefreshGrid();
}

void TTabelDlg::RysujBtnClick()
{
    if (!MapViewport)
        return;
    double sizeX = 0, sizeY = 0;
    // The size on the map is worked out beforehand because the placing tool is given a rectangle
    // of fixed size, and the user chooses just its position.
    Table.MapSize(*MapViewport, sizeX, sizeY);
    // The table is drawn as it stands at the click.
    StartPlaceRectangle(
        [this](double X0, double Y0, double, double) {
            // This runs at a later map click, so the viewport is tested again. It uses the dialog
            // through this, which has to exist still at that time; closing the window only hides
            // it.
            if (!MapViewport)
                return;
            Table.Draw(X0, Y0, *MapViewport, ScreenTextWidth(Table.Font));
            SelectArrowTool();
            if (MainForm)
                MainForm->ValidateObjects();
        },
        false, sizeX, sizeY);
    // Closes through accept(), which does not ask about saving; the table stays in the kept dialog
    // with its changed flag.
    accept();
}

void TTabelDlg::BitBtn2Click()
{
    if (!SaveChanged())
        return;
    // The base version is named on purpose: the class's own reject() calls this method and would
    // recurse without end.
    QDialog::reject();
}

// Escape and the window's close button arrive here too, so they ask about unsaved changes just as
// "Zamknij" does.
void TTabelDlg::reject()
{
    BitBtn2Click();
}

// Creates the dialog at first use and returns the same one afterwards, so its table is still there
// when it is opened again.
TTabelDlg& TabelDlg()
{
    if (!g_tabelDlg)
        g_tabelDlg = std::make_unique<TTabelDlg>();
    return *g_tabelDlg;
}

// The dialog has no parent to delete it, so it has to be freed here while the application object
// still exists. Its destructor also takes the font out of the settings hook.
void FreeTabelDlg()
{
    g_tabelDlg.reset();
}
