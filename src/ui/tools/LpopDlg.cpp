/*
 * Builds the modal dialog that asks for the next vertex of the drawn line and turns its fields
 * into a TNextPointInput. One instance is kept between uses; Prepare() checks that a line exists
 * and refreshes the focus and segment length, but leaves typed texts and chosen buttons as they
 * were. Input() passes the texts on as typed, so a bad number is not noticed here.
 */
#include "ui/tools/LpopDlg.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/objects/Tline.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Has no Qt parent, so this pointer is its sole owner; references got from LpopDlg() are dead
// after FreeLpopDlg().
std::unique_ptr<TLpopDlg> lpopDialog;

// Radio buttons with the same parent exclude each other, so the parent given here also decides the
// group a button belongs to.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TLpopDlg::TLpopDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LpopDlg"));
    setWindowTitle(QStringLiteral("Kolejny punkt"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* lengthBox = new QGroupBox(QStringLiteral("Długość"), this);
    auto* lengthLayout = new QHBoxLayout(lengthBox);
    LengthEd = new QLineEdit(QStringLiteral("0"), lengthBox);
    LengthEd->setObjectName(QStringLiteral("LengthEd"));
    lengthLayout->addWidget(LengthEd);
    layout->addWidget(lengthBox);

    auto* directionBox = new QGroupBox(QStringLiteral("Kierunek"), this);
    auto* directionLayout = new QVBoxLayout(directionBox);
    LongLRB = Radio(directionBox, "LongLRB", QStringLiteral("Przedłużenie prostej"));
    ShortLRB = Radio(directionBox, "ShortLRB", QStringLiteral(" Punkt na prostej"));
    OnLeftRB = Radio(directionBox, "OnLeftRB", QStringLiteral("W lewo"));
    OnRightRB = Radio(directionBox, "OnRightRB", QStringLiteral("W prawo"));
    for (QRadioButton* b : {LongLRB, ShortLRB, OnLeftRB, OnRightRB})
        directionLayout->addWidget(b);
    // Matches the default Extension of TNextPointInput, which Input() relies on.
    LongLRB->setChecked(true);
    layout->addWidget(directionBox);

    auto* angleBox = new QGroupBox(QStringLiteral("Kąt"), this);
    auto* angleLayout = new QGridLayout(angleBox);
    SimpleRB = Radio(angleBox, "SimpleRB", QStringLiteral("prosty (100 gr.)"));
    OtherRB = Radio(angleBox, "OtherRB", QStringLiteral("inny"));
    AngleEd = new QLineEdit(QStringLiteral("100"), angleBox);
    AngleEd->setObjectName(QStringLiteral("AngleEd"));
    angleLayout->addWidget(SimpleRB, 0, 0);
    angleLayout->addWidget(OtherRB, 1, 0);
    angleLayout->addWidget(AngleEd, 1, 1);
    SimpleRB->setChecked(true);
    layout->addWidget(angleBox);

    DLabel = new QLabel(this);
    DLabel->setObjectName(QStringLiteral("DLabel"));
    layout->addWidget(DLabel);

    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    PrepareDialog(this);
}

bool TLpopDlg::Prepare()
{
    const T_Line* line = DrawnLine();
    if (!line)
        return false;
    LengthEd->setFocus();
    const int n = line->Count();
    // With 4 vertices the last segment runs from index 2 to index 3.
    if (n > 2) {
        const T_Real_Point a = line->GetPoint(n - 2), b = line->GetPoint(n - 1);
        DLabel->setText(QStringLiteral("D = ") + FormatCoord(PointDistance(a.X, a.Y, b.X, b.Y)));
    }
    return true;
}

// LongLRB is not tested: when none of the other three is checked, Direction keeps its default,
// Extension. The angle text is passed on even for a right angle, so the reader must look at
// OtherAngle first.
TNextPointInput TLpopDlg::Input() const
{
    TNextPointInput in;
    in.Length = LengthEd->text();
    if (ShortLRB->isChecked())
        in.Direction = TNextPointInput::OnLine;
    else if (OnLeftRB->isChecked())
        in.Direction = TNextPointInput::Left;
    else if (OnRightRB->isChecked())
        in.Direction = TNextPointInput::Right;
    in.OtherAngle = OtherRB->isChecked();
    in.Angle = AngleEd->text();
    return in;
}

TLpopDlg& LpopDlg()
{
    if (!lpopDialog)
        lpopDialog = std::make_unique<TLpopDlg>();
    return *lpopDialog;
}

void FreeLpopDlg()
{
    lpopDialog.reset();
}
