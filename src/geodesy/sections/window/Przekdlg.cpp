/*
 * Collects the settings of a cross-section and hands them to the shared CrossSection() object,
 * which prepares and draws it. StartCrossSection has the points chosen, ShowCrossSectionDialog
 * starts the section with them and shows the window, and OKBtnClick copies the fields over and
 * draws. The grid mirrors the table of description rows: an edit stores the whole grid through
 * StoreRows, and drawing reads the rows back from the table. The loading_ flag separates cells
 * filled by code from cells changed by the user.
 */
#include "geodesy/sections/window/Przekdlg.h"

#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "geodesy/sections/CrossSection.h"
#include "geodesy/sections/SectionRows.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Holds the single dialog. The pointer itself is returned by reference, so that PrzekrojDlg can
// fill it and FreePrzekrojDlg can empty it.
std::unique_ptr<TPrzekrojDlg>& SectionDlgInstance()
{
    static std::unique_ptr<TPrzekrojDlg> dlg;
    return dlg;
}

// A small picture of a description written across a row, turned as the
// slant choice turns it.
QPixmap SlantPicture(double Angle)
{
    QPixmap pix(32, 40);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 31, 39);
    // The origin moves to the middle of the picture first, so the text turns about its own centre.
    // QPainter turns clockwise for positive angles; the minus makes Angle counter-clockwise, so 90
    // reads upwards and 270 downwards.
    p.translate(16, 20);
    p.rotate(-Angle);
    p.drawText(QRect(-18, -7, 36, 14), Qt::AlignCenter, QStringLiteral("12.5"));
    return pix;
}

// Accepts whole decimal numbers with blanks around them: " 200 " gives 200, while "200.5" or an
// empty field shows the message and returns false with Value at 0.
bool ReadInteger(const QLineEdit* Edit, int& Value)
{
    bool ok = false;
    Value = Edit->text().trimmed().toInt(&ok);
    if (!ok)
        ShowError(QStringLiteral("'") + Edit->text() + QStringLiteral("' nie jest poprawną liczbą całkowitą"));
    return ok;
}

void Redraw()
{
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
}

// The point chooser's ordered list; false when it was cancelled.
bool ChooseSectionPoints(QStringList& Numbers)
{
    TPntExportDlg& chooser = PntExportDlg();
    if (ShowModal(chooser) != QDialog::Accepted)
        return false;
    // Numbers are appended in the chooser's order, so the caller passes an empty list.
    for (const T_Free_Point* point : chooser.ChosenPoints())
        Numbers << point->Number;
    return true;
}

} // namespace

TPrzekrojDlg::TPrzekrojDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrzekrojDlg"));
    setWindowTitle(QStringLiteral("Dane przekroju"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    przekrojFont.Name = QStringLiteral("Arial");
    przekrojFont.Charset = DefaultCharsetValue;

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const QString& name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        return e;
    };
    SkalaD = edit(QStringLiteral("SkalaD"), QStringLiteral("1000"));
    SkalaH = edit(QStringLiteral("SkalaH"), QStringLiteral("200"));
    PoziomPor = edit(QStringLiteral("PoziomPor"), QStringLiteral("0"));
    NrOsi = edit(QStringLiteral("NrOsi"), QString());
    form->addRow(QStringLiteral("Skala pozioma (d) 1:"), SkalaD);
    form->addRow(QStringLiteral("Skala pionowa (h) 1:"), SkalaH);
    form->addRow(QStringLiteral("Poziom porównawczy:"), PoziomPor);
    form->addRow(QStringLiteral("Punkt odniesienia (0 osi):"), NrOsi);
    layout->addLayout(form);

    Rzutowanie = new QCheckBox(QStringLiteral("Zrzutuj na prostą"), this);
    Rzutowanie->setObjectName(QStringLiteral("Rzutowanie"));
    Rzutowanie->setToolTip(
        QStringLiteral("Rzutuje wszytkie punkty na linię wyznaczoną przez początek i koniec przekroju"));
    AddNumbers = new QCheckBox(QStringLiteral("Dodaj numery punktów na przekroju"), this);
    AddNumbers->setObjectName(QStringLiteral("AddNumbers"));
    layout->addWidget(Rzutowanie);
    layout->addWidget(AddNumbers);

    auto* slant = new QGroupBox(QStringLiteral("Opisy mają być pochylone:"), this);
    slant->setObjectName(QStringLiteral("Pochylenie"));
    auto* slantRow = new QHBoxLayout(slant);
    PochyleniePrawo = new QRadioButton(QStringLiteral("w prawo"), slant);
    PochylenieLewo = new QRadioButton(QStringLiteral("w lewo"), slant);
    PochyleniePrawo->setChecked(true);
    PrawoLB = new QLabel(slant);
    PrawoLB->setObjectName(QStringLiteral("PrawoLB"));
    PrawoLB->setPixmap(SlantPicture(270));
    LewoLB = new QLabel(slant);
    LewoLB->setObjectName(QStringLiteral("LewoLB"));
    LewoLB->setPixmap(SlantPicture(90));
    slantRow->addWidget(PochyleniePrawo);
    slantRow->addWidget(PochylenieLewo);
    slantRow->addWidget(PrawoLB);
    slantRow->addWidget(LewoLB);
    layout->addWidget(slant);

    Tab = new QTableWidget(0, 3, this);
    Tab->setObjectName(QStringLiteral("Tab"));
    Tab->setHorizontalHeaderLabels({QStringLiteral("Odstęp"), QStringLiteral("Wysokość"), QStringLiteral("Zawartość")});
    Tab->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Tab);
    auto* navigator = new QHBoxLayout;
    InsertBtn = NamedButton(this, "InsertBtn", QStringLiteral("Dodaj wiersz"));
    DeleteBtn = NamedButton(this, "DeleteBtn", QStringLiteral("Usuń wiersz"));
    navigator->addWidget(InsertBtn);
    navigator->addWidget(DeleteBtn);
    navigator->addStretch();
    layout->addLayout(navigator);

    FontBtn = NamedButton(this, "FontBtn", QStringLiteral("Czcionka"));
    // Both drawing buttons lead to OKBtnClick and differ in its Overlay argument. Cancel just
    // hides the window: the fields keep their text, and row changes already stored stay in the
    // table.
    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&Rysuj"),
                                                      .OnOk = [this] { OKBtnClick(false); },
                                                      .OnCancel = [this] { hide(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    NalozBtn = NamedButton(this, "NalozBtn", QStringLiteral("Nałóż na poprz."));
    // The tab order follows the place on screen, where NalozBtn is inserted directly before
    // CancelBtn.
    setTabOrder(OKBtn, NalozBtn);
    setTabOrder(NalozBtn, CancelBtn);
    okCancel.Row->insertWidget(0, FontBtn);
    okCancel.Row->insertWidget(okCancel.Row->indexOf(CancelBtn), NalozBtn);
    layout->addLayout(okCancel.Row);

    // One connection covers both choices: radio buttons with the same parent exclude each other,
    // so picking "w lewo" also toggles PochyleniePrawo.
    connect(PochyleniePrawo, &QRadioButton::toggled, this, [this] { PochylenieClick(); });
    connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
    connect(NalozBtn, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    connect(InsertBtn, &QPushButton::clicked, this, [this] { TabNewRecord(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { TabDeleteRecord(); });
    // The signal also comes when code sets an item, hence the check of loading_. The kind column
    // holds combo boxes, not items, and reports through the connection made in SetRowKind.
    connect(Tab, &QTableWidget::itemChanged, this, [this] {
        if (!loading_)
            StoreRows();
    });
    // The default choice was checked before the signal was connected, so the matching picture has
    // to be set here once.
    PochylenieClick();
    PrepareDialog(this);
}

// Each showing rereads the table, so the grid starts from the stored rows and not from what it
// last held.
void TPrzekrojDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TPrzekrojDlg::FormActivate()
{
    LoadRows();
}

// Replaces the grid's content with the table's. When reading fails the user is told and the grid
// ends up empty, because the row list comes back empty.
void TPrzekrojDlg::LoadRows()
{
    std::vector<TSectionRow> rows;
    QString error;
    if (!ReadSectionRows(rows, error))
        ShowError(error);
    // Without the flag the first setItem would run StoreRows on a half-filled grid: with three
    // rows in the table, it would be rewritten with one.
    loading_ = true;
    Tab->setRowCount(0);
    for (const TSectionRow& row : rows) {
        const int r = Tab->rowCount();
        Tab->insertRow(r);
        Tab->setItem(r, 0, new QTableWidgetItem(QString::number(row.Odstep)));
        Tab->setItem(r, 1, new QTableWidgetItem(QString::number(row.Wysokosc)));
        SetRowKind(r, row.Rodzaj);
    }
    loading_ = false;
}

void TPrzekrojDlg::SetRowKind(int Row, const QString& Kind)
{
    auto* combo = new QComboBox(Tab);
    combo->addItems(SectionRowKinds());
    // A stored kind outside the standard list is added to this combo alone. Otherwise
    // setCurrentText would find no match, and the next StoreRows would write another kind over it.
    if (!SectionRowKinds().contains(Kind))
        combo->addItem(Kind);
    combo->setCurrentText(Kind);
    // Connected after the initial text is set, so that loading a "Hektometraż" row does not ask
    // for the chainage. The handler searches for the row holding its combo instead of remembering
    // a number, because inserting or deleting rows shifts the numbers.
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo] {
        for (int r = 0; r < Tab->rowCount(); ++r) {
            if (Tab->cellWidget(r, 2) == combo)
                TabRodzajChange(r);
        }
    });
    Tab->setCellWidget(Row, 2, combo);
}

// Rebuilds the full row list from the grid, since WriteSectionRows replaces the whole table. A row
// without a combo keeps the kind a new TSectionRow has.
bool TPrzekrojDlg::StoreRows()
{
    std::vector<TSectionRow> rows;
    for (int r = 0; r < Tab->rowCount(); ++r) {
        TSectionRow row;
        // A size that is no whole number counts as 0, as the grid shows it.
        row.Odstep = Tab->item(r, 0) ? Tab->item(r, 0)->text().trimmed().toInt() : 0;
        row.Wysokosc = Tab->item(r, 1) ? Tab->item(r, 1)->text().trimmed().toInt() : 0;
        if (const auto* combo = qobject_cast<QComboBox*>(Tab->cellWidget(r, 2)))
            row.Rodzaj = combo->currentText();
        rows.push_back(row);
    }
    QString error;
    if (!WriteSectionRows(rows, error)) {
        ShowError(error);
        return false;
    }
    return true;
}

void TPrzekrojDlg::TabNewRecord()
{
    // The new row takes the current row's index and pushes that row down: with row 2 current, the
    // new one is 2 and the old one becomes 3. With no current row it goes to the end.
    const int r = Tab->currentRow() < 0 ? Tab->rowCount() : Tab->currentRow();
    // Held on until both cells and the combo are in place, so the finished row is stored once, by
    // the call at the end.
    loading_ = true;
    Tab->insertRow(r);
    const TSectionRow fresh;
    Tab->setItem(r, 0, new QTableWidgetItem(QString::number(fresh.Odstep)));
    Tab->setItem(r, 1, new QTableWidgetItem(QString::number(fresh.Wysokosc)));
    SetRowKind(r, fresh.Rodzaj);
    loading_ = false;
    Tab->setCurrentCell(r, 0);
    StoreRows();
}

void TPrzekrojDlg::TabDeleteRecord()
{
    const int r = Tab->currentRow();
    if (r < 0)
        return;
    // Removing a row does not raise itemChanged, so the store has to be called explicitly.
    Tab->removeRow(r);
    StoreRows();
}

// The chainage start goes into the shared section, not into the row, so a later answer replaces an
// earlier one. A cancelled question or an unreadable number leaves it as it was; the changed kind
// is stored in either case.
void TPrzekrojDlg::TabRodzajChange(int Row)
{
    const auto* combo = qobject_cast<QComboBox*>(Tab->cellWidget(Row, 2));
    if (combo && combo->currentText() == QStringLiteral("Hektometraż")) {
        QString start = QStringLiteral("0");
        if (Prompt().InputQuery(QStringLiteral("Hektometraż"), QStringLiteral("Podaj początek hektometrażu"), start)) {
            double value = 0;
            if (ReadTypedReal(start, value))
                CrossSection().HectometreStart = value;
            else
                ShowError(QStringLiteral("'") + start + QStringLiteral("' nie jest poprawną liczbą"));
        }
    }
    StoreRows();
}

// Changes the dialog's own przekrojFont; the section gets it when OKBtnClick copies the settings.
void TPrzekrojDlg::FontBtnClick()
{
    bool hide = false;
    FontDlg().ExecuteAssign(przekrojFont, hide);
}

// Shows the picture of the chosen slant and hides the other.
void TPrzekrojDlg::PochylenieClick()
{
    PrawoLB->setVisible(PochyleniePrawo->isChecked());
    LewoLB->setVisible(!PochyleniePrawo->isChecked());
}

// Stores the grid, checks the numbers, fills the section and then draws at once or waits for a
// rectangle. The section must have been started by ShowCrossSectionDialog before.
void TPrzekrojDlg::OKBtnClick(bool Overlay)
{
    // An edit still open in the grid is stored first.
    Tab->setCurrentCell(-1, -1);
    StoreRows();
    hide();

    TCrossSection& section = CrossSection();
    int horizontal = 0, vertical = 0;
    double datum = 0;
    // All three numbers are read before the section is touched, so a bad one leaves its earlier
    // settings whole. The || stops at the first bad scale, which gives one message and not two.
    if (!ReadInteger(SkalaD, horizontal) || !ReadInteger(SkalaH, vertical))
        return;
    if (!ReadTypedReal(PoziomPor->text(), datum)) {
        ShowError(QStringLiteral("'") + PoziomPor->text() + QStringLiteral("' nie jest poprawną liczbą"));
        return;
    }
    section.HorizontalScale = horizontal;
    section.VerticalScale = vertical;
    section.DatumLevel = datum;
    section.NrOsi = NrOsi->text();
    section.Rzutowanie = Rzutowanie->isChecked();
    section.AddNumbers = AddNumbers->isChecked();
    section.SlantRight = PochyleniePrawo->isChecked();
    section.przekrojFont = przekrojFont;
    QString error;
    // The rows come from the table, not from the grid, so the drawing shows what was really
    // stored.
    if (!ReadSectionRows(section.Rows, error)) {
        ShowError(error);
        return;
    }
    // Both ways of drawing below depend on Prepare having succeeded.
    if (!section.Prepare(Overlay))
        return;
    // The section's own OverlaySection decides here, not the Overlay argument. An overlaid section
    // gets its rectangle from OverlayRect, so the user has nothing to place.
    if (section.OverlaySection) {
        double top = 0, left = 0, bottom = 0, right = 0;
        section.OverlayRect(top, left, bottom, right);
        section.DrawSection(top, left, bottom, right);
        Redraw();
        return;
    }
    // The callback captures nothing and asks for CrossSection() again, so it does not depend on
    // this method's locals. X and Y fill the places that the overlay branch gives as top and left,
    // X2 and Y2 those of bottom and right.
    StartPlaceRectangle(
        [](double X, double Y, double X2, double Y2) {
            CrossSection().DrawSection(X, Y, X2, Y2);
            SelectArrowTool();
            Redraw();
        },
        false, section.DrawHeight, section.DrawWidth);
}

void ShowCrossSectionDialog(const QStringList& Numbers, bool Overlay, double X, double Y)
{
    // Checked before anything else because the axis field below takes Numbers.first(), which needs
    // at least one entry.
    if (Numbers.isEmpty())
        return;
    TCrossSection& section = CrossSection();
    section.Start(Numbers, Overlay, X, Y);
    // Lets the section ask for a following one: the chooser opens again, and the new section is
    // started as an overlay at the given position.
    section.NextSection = [](double NextX, double NextY) { StartCrossSection(true, NextX, NextY); };
    TPrzekrojDlg& dlg = PrzekrojDlg();
    // The first chosen point is proposed as the axis point, replacing the previous text; the other
    // fields keep what was last entered.
    dlg.NrOsi->setText(Numbers.first());
    ShowWindow(dlg);
}

// Creates the dialog on first use and returns the same one until FreePrzekrojDlg is called.
TPrzekrojDlg& PrzekrojDlg()
{
    auto& dlg = SectionDlgInstance();
    if (!dlg)
        dlg = std::make_unique<TPrzekrojDlg>();
    return *dlg;
}

// For callers that must not create the dialog; null before the first use and after it was freed.
TPrzekrojDlg* PrzekrojDlgIfCreated()
{
    return SectionDlgInstance().get();
}

// References from PrzekrojDlg are invalid after this. The next call there builds a new dialog with
// the default scales and options.
void FreePrzekrojDlg()
{
    SectionDlgInstance().reset();
}

void StartCrossSection(bool Overlay, double X, double Y)
{
    QStringList numbers;
    if (!ChooseSectionPoints(numbers))
        return;
    ShowCrossSectionDialog(numbers, Overlay, X, Y);
}
