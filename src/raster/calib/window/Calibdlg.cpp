/*
 * Shows how well the calibration pairs fit and lets the user change the fit before accepting it.
 * ShowCalibrationErrors copies the caller's pairs into one shared dialog, offers the types that
 * suit them and runs it modally. A click on the type, the sort item or the on/off button refits
 * the dialog's table and passes the result to FillList, which refreshes residuals, rows and mean
 * error together. The report is built from what FillList last displayed. After acceptance the
 * table is fitted once more, and that result goes back to the caller.
 */
#include "raster/calib/window/Calibdlg.h"

#include "document/Geometry.h"
#include "document/io/ReportFile.h"
#include "platform/Cp1250.h"
#include "platform/Launcher.h"
#include "platform/UserPrompt.h"
#include "raster/calib/Calibrate.h"
#include "raster/calib/window/Kalib_dlg.h"
#include "ui/FormTranslate.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

// Created by CalibListDlg() with MainForm as its Qt parent. A parent deletes its children, so
// FreeCalibListDlg has to run while MainForm still exists, or this pointer would delete the dialog
// a second time.
std::unique_ptr<TCalibListDlg> dialog;

const QString NotPossible = QStringLiteral("Transformacja niewykonalna");

} // namespace

TCalibListDlg::TCalibListDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibListDlg"));
    setWindowTitle(QStringLiteral("Błędy transformacji"));
    setModal(true);
    // tabCtr is still 0 here, so the handlers find no pairs until ShowCalibrationErrors fills the
    // table.
    ClearTransformTab(tabPkt);
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Nr  [Błąd]    mx    my         X               Y"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    v->addWidget(Label1);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    List->setFont(mono);
    v->addWidget(List);
    PopupMenu = new QMenu(this);
    PosortujMn = PopupMenu->addAction(QStringLiteral("Posortuj po wartości błędu"));
    PosortujMn->setObjectName(QStringLiteral("PosortujMn"));
    PosortujMn->setCheckable(true);
    connect(PosortujMn, &QAction::triggered, this, [this] { PosortujMnClick(); });
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(List->mapToGlobal(p)); });

    auto* errorRow = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Błąd \r\ntransformacji:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Blad = new QLabel(this);
    Blad->setObjectName(QStringLiteral("Blad"));
    errorRow->addWidget(Label2);
    errorRow->addWidget(Blad);
    errorRow->addStretch();
    BitBtn1 = NamedButton(this, "BitBtn1", QStringLiteral("Włącz/Wyłącz"));
    BitBtn2 = NamedButton(this, "BitBtn2", QStringLiteral("Raport"));
    errorRow->addWidget(BitBtn1);
    errorRow->addWidget(BitBtn2);
    v->addLayout(errorRow);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    SafeBMP = new QGroupBox(QStringLiteral("Obrót"), this);
    SafeBMP->setObjectName(QStringLiteral("SafeBMP"));
    auto* safeRow = new QHBoxLayout(SafeBMP);
    FastRB = new QRadioButton(QStringLiteral("Szybki"), SafeBMP);
    SafeRB = new QRadioButton(QStringLiteral("Bezpieczny"), SafeBMP);
    safeRow->addWidget(FastRB);
    safeRow->addWidget(SafeRB);
    FastRB->setChecked(true);
    v->addWidget(SafeBMP);

    TypTransformacjiRB = new QGroupBox(QStringLiteral("Typ transformacji"), this);
    TypTransformacjiRB->setObjectName(QStringLiteral("TypTransformacjiRB"));
    // The grid stays empty until SetTypes fills it. SetTypes casts this layout to QGridLayout, so
    // another layout class here would break it.
    new QGridLayout(TypTransformacjiRB);
    typeGroup_ = new QButtonGroup(this);
    // idClicked comes from user clicks, not from setChecked, so SetTypes can tick a button without
    // starting a fit.
    connect(typeGroup_, &QButtonGroup::idClicked, this, [this](int) { TypTransformacjiRBClick(); });
    v->addWidget(TypTransformacjiRB);

    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    v->addLayout(okCancel.Row);
    TranslateForm(this);
}

// Sorts by group id, which SetTypes sets to the type's index, so the order doesn't depend on how
// the group stores its buttons.
QList<QRadioButton*> TCalibListDlg::TypeButtons() const
{
    QList<QRadioButton*> out;
    for (QAbstractButton* b : typeGroup_->buttons())
        out << static_cast<QRadioButton*>(b);
    std::sort(out.begin(), out.end(),
              [this](QRadioButton* a, QRadioButton* b) { return typeGroup_->id(a) < typeGroup_->id(b); });
    return out;
}

// checkedId() is -1 when no button is ticked; that counts as type 0, Helmert.
int TCalibListDlg::TypeIndex() const
{
    return std::max(0, typeGroup_->checkedId());
}

// Replaces the whole set of buttons. The position in Names becomes the button id and so the type
// number returned by TypeIndex; a name put in the middle would renumber those after it.
void TCalibListDlg::SetTypes(const QStringList& Names, int Chosen)
{
    // buttons() returns a list by value, so taking buttons out of the group doesn't disturb the
    // loop. Deleting a button also removes it from the grid.
    for (QAbstractButton* b : typeGroup_->buttons()) {
        typeGroup_->removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(TypTransformacjiRB->layout());
    for (int i = 0; i < Names.size(); ++i) {
        auto* b = new QRadioButton(Names[i], TypTransformacjiRB);
        typeGroup_->addButton(b, i);
        // Three buttons to a row: index 2 goes to row 0, column 2, and index 3 to row 1, column 0.
        grid->addWidget(b, i / 3, i % 3);
        b->setChecked(i == Chosen);
    }
}

// Selection sort, smallest mp first. Whole entries are swapped in tabPkt itself, not just in the
// display, so row i of the list still stands for tabPkt[i], which BitBtn1Click relies on.
void TCalibListDlg::SortByError()
{
    for (int i = 0; i + 1 < tabCtr; ++i) {
        int best = i;
        for (int j = i + 1; j < tabCtr; ++j)
            if (tabPkt[std::size_t(j)].mp < tabPkt[std::size_t(best)].mp)
                best = j;
        if (best != i)
            std::swap(tabPkt[std::size_t(i)], tabPkt[std::size_t(best)]);
    }
}

void TCalibListDlg::FillList(const TTransformRec& Rec)
{
    // Residuals come first because the sort compares them and the lines print them. Types other
    // than Helmert are measured by the affine part.
    FillResiduals(tabPkt, tabCtr, Rec, IsHelmert());
    if (PosortujMn->isChecked())
        SortByError();
    List->clear();
    for (int i = 0; i < tabCtr; ++i)
        List->addItem(CalibListLine(i, tabPkt[std::size_t(i)]));
    Blad->setText(QString::asprintf("%0.2f", IsHelmert() ? Rec.mhelm : Rec.maffin));
    // Kept for WriteReport, which prints the rotation and scale of the fit now on display.
    GBres = Rec;
}

void TCalibListDlg::BitBtn1Click()
{
    const int row = List->currentRow();
    // currentRow() is -1 when the list has no current row.
    if (row < 0 || row >= tabCtr)
        return;
    // Flips the flag in the dialog's copy of the table. The fit skips excluded pairs, but they
    // keep their row in the list, so they can be switched on again.
    tabPkt[std::size_t(row)].excluded = !tabPkt[std::size_t(row)].excluded;
    TTransformRec rec;
    if (FitTransformation(tabPkt, tabCtr, rec, xz, yz)) {
        FillList(rec);
        List->setCurrentRow(row);
    } else {
        ShowError(NotPossible);
    }
}

// The action has already changed its tick when this runs, so FillList sees the new state.
void TCalibListDlg::PosortujMnClick()
{
    TTransformRec rec;
    if (FitTransformation(tabPkt, tabCtr, rec, xz, yz))
        FillList(rec);
    else
        ShowError(NotPossible);
}

void TCalibListDlg::TypTransformacjiRBClick()
{
    TTransformRec rec;
    if (!FitTransformation(tabPkt, tabCtr, rec, xz, yz)) {
        ShowError(NotPossible);
        return;
    }
    FillList(rec);
    // The choice between quick and careful turning is offered for the Helmert type alone.
    SafeBMP->setVisible(IsHelmert());
    if (TypeIndex() == 1) {
        for (int i = 0; i < tabCtr; ++i) {
            const TTransformEl& e = tabPkt[std::size_t(i)];
            // A pair whose source and target lie more than 20 apart along either axis means the
            // raster is not yet roughly in place. For example, xp = 1000 and xw = 1025 differ by
            // 25 and bring the warning. One such pair is enough, so the loop stops after the
            // first.
            if (std::fabs(e.xp - e.xw) > 20 || std::fabs(e.yp - e.yw) > 20) {
                Prompt().Message(QStringLiteral("Dla transformacji afinicznej raster musi być już zgrubnie wpasowany, "
                                                "radzimy zrobić najpierw transformację Helmetra"),
                                 UserPrompt::Kind::Warning);
                break;
            }
        }
    }
}

void TCalibListDlg::BitBtn2Click()
{
    WriteReport();
}

// Takes the error and the rows from the widgets, so the report has the same rounding and order as
// the screen. Rotation and scale are added for the Helmert type and come from GBres, so FillList
// must have run before.
void TCalibListDlg::WriteReport()
{
    QStringList lines;
    lines << QStringLiteral("Raport z kalibracji rastra w programie Tervanda") << QString()
          << QStringLiteral("Błąd kalibracji= ") + Blad->text();
    if (IsHelmert())
        lines << QString::asprintf("Współczynniki kalibracji: Obrót=%0.4fg Współczynnik przeskalowania=%0.4f ",
                                   RadiansToAngle(1, GBres.fi0), GBres.q0);
    lines << QString() << QStringLiteral("Lista punktów kalibracji:")
          << QStringLiteral("Nr  [Błąd]    mx   my        X,         Y");
    for (int i = 0; i < List->count(); ++i)
        lines << List->item(i)->text();
    // Lines are encoded one by one as Windows-1250 and end in CR LF.
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += cp1250::encode(l) + "\r\n";
    QString path, error;
    if (!WriteReportFile(QStringLiteral("raport.txt"), bytes, path, &error)) {
        ShowError(QStringLiteral("Nie można zapisać pliku ") + error);
        return;
    }
    if (!ProgramLauncher().OpenFile(path))
        ShowError(QStringLiteral("Nie można otworzyć pliku %1").arg(path));
}

TCalibListDlg& CalibListDlg()
{
    if (!dialog)
        dialog = std::make_unique<TCalibListDlg>(MainForm);
    return *dialog;
}

void FreeCalibListDlg()
{
    dialog.reset();
}

// Works on a copy, so switching pairs off and sorting leave the caller's Tab as it was. Rec is
// already written by the first fit and may hold values even when the dialog is cancelled;
// TypeIndex and SafeRotation are set on acceptance alone. Returns false when a fit fails or the
// user cancels.
bool ShowCalibrationErrors(const TransformTab& Tab, int Count, TTransformRec& Rec, double xz, double yz,
                           int& TypeIndex, bool& SafeRotation)
{
    TCalibListDlg& d = CalibListDlg();
    d.tabPkt = Tab;
    d.tabCtr = std::clamp(Count, 0, TransformTabSize);
    d.xz = xz;
    d.yz = yz;
    if (!FitTransformation(d.tabPkt, d.tabCtr, Rec, d.xz, d.yz)) {
        ShowError(NotPossible);
        return false;
    }
    d.FastRB->setChecked(true);
    d.SafeBMP->setVisible(true);
    QStringList types{QStringLiteral("Helmerta")};
    // Two pairs can't determine six affine parameters, so that type needs at least three.
    if (d.tabCtr > 2)
        types << QStringLiteral("Afiniczna");
    int chosen = 0;
    if (KalibPanel().TypTransformacji == 1) {
        // The grid fitting is offered after the types the count allows, at
        // index 2 where the type numbers expect it.
        if (types.size() < 2)
            types << QStringLiteral("Afiniczna");
        types << QStringLiteral("Wpasowanie");
        chosen = 2;
    }
    d.SetTypes(types, chosen);
    // The list shows the residuals of the type chosen now.
    d.FillList(Rec);
    if (ShowModal(d) != QDialog::Accepted)
        return false;
    // Pairs may have been switched on or off in the dialog, so the Rec of the first fit may be out
    // of date.
    if (!FitTransformation(d.tabPkt, d.tabCtr, Rec, d.xz, d.yz)) {
        ShowError(NotPossible);
        return false;
    }
    SafeRotation = d.SafeRB->isChecked();
    TypeIndex = d.TypeIndex();
    return true;
}
