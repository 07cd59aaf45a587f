/*
 * Builds the rows of widgets that several text dialogs share and carries values between their
 * boxes and a font. The builders return plain structs of pointers, while the widgets belong to
 * their Qt parents. The font functions work through TFontPart, whose references let them change
 * the calling dialog's font and flags directly.
 */
#include "ui/dialogs/TextDlgParts.h"

#include "document/io/Format.h"
#include "document/Utils.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The step is added to the number in the box and written back with one decimal, so 25 stepped up
// becomes 125. Nothing wraps at a full turn: 350 becomes 450. Setting the text also emits
// textChanged, by which a dialog listening to the box notices the change.
QToolButton* NewGradsStep(QWidget* Parent, const char* Name, Qt::ArrowType Arrow, QLineEdit* Angle, int Step)
{
    QToolButton* b = NamedToolButton(Parent, Name, QString(), QStringLiteral("+/- 100 gradów"));
    b->setArrowType(Arrow);
    QObject::connect(b, &QToolButton::clicked, Parent,
                     [Angle, Step] { Angle->setText(FormatDecimals(1, ParseReal(Angle->text()) + Step)); });
    return b;
}

} // namespace

TRotateRow NewRotateRow(QWidget* Parent, const QString& RotateHint)
{
    TRotateRow r;
    r.Panel = new QWidget(Parent);
    r.Panel->setObjectName(QStringLiteral("RotatePanel"));
    auto* row = new QHBoxLayout(r.Panel);
    row->setContentsMargins(0, 0, 0, 0);
    r.Angle = new QLineEdit(QStringLiteral("0"), r.Panel);
    r.Angle->setObjectName(QStringLiteral("Angle"));
    r.Up = NewGradsStep(r.Panel, "UpDownGrady", Qt::UpArrow, r.Angle, 100);
    r.Down = NewGradsStep(r.Panel, "UpDownGradyDown", Qt::DownArrow, r.Angle, -100);
    r.Rotate = NamedButton(r.Panel, "RotateButton", QStringLiteral("Obrót"));
    r.Rotate->setToolTip(RotateHint);
    r.ToLine = NamedButton(r.Panel, "ToLineBtn", QStringLiteral("Do linii"));
    r.ToLine->setToolTip(QStringLiteral("Wyrównanie do wskazanej linii"));
    row->addWidget(r.Angle);
    row->addWidget(r.Up);
    row->addWidget(r.Down);
    row->addWidget(r.Rotate);
    row->addWidget(r.ToLine);
    return r;
}

TLeaderButtons NewLeaderButtons(QDialog* Parent)
{
    TLeaderButtons b;
    b.EditLeader = NamedButton(Parent, "EditOdnosnikBtn", QStringLiteral("Edycja odnośnika"));
    b.EditLeader->hide();
    b.DeleteLeader = NamedButton(Parent, "DelOdnosnikBtn", QStringLiteral("X Usuń odnośnik"));
    b.DeleteLeader->hide();
    const TOkCancel okCancel = OkCancelButtons(Parent, {.OnCancel = [Parent] { Parent->done(mrCancel); }});
    b.Ok = okCancel.Ok;
    b.Cancel = okCancel.Cancel;
    b.Row = okCancel.Row;
    // Inserted at positions 0 and 1, the leader buttons stand ahead of whatever OkCancelButtons
    // put into the row.
    b.Row->insertWidget(0, b.EditLeader);
    b.Row->insertWidget(1, b.DeleteLeader);
    return b;
}

void ReadHeightAndStyle(const TFontPart& Part)
{
    int size = 0;
    // A height that does not read or gives no valid size leaves the font's old size, without a
    // message.
    if (HeightToFontSize(Part.Boxes.Height->currentText(), size))
        Part.Font.Size = size;
    Part.Font.Italic = Part.Boxes.Italic->isChecked();
    Part.Font.Underline = Part.Boxes.Underline->isChecked();
}

void ChooseTextFont(const TFontPart& Part)
{
    const TFontBoxes& Boxes = Part.Boxes;
    TFont& Font = Part.Font;
    // The boxes are read first so that the font dialog opens on what the user has just typed. This
    // stays in the font even when that dialog is cancelled, and the size remembered next is the
    // typed one.
    ReadHeightAndStyle(Part);
    const int before = Font.Size;
    TFontDlg& fd = FontDlg();
    fd.SetFont(Font, Boxes.Hide->isChecked());
    bool hide = Boxes.Hide->isChecked();
    if (!fd.ExecuteAssign(Font, hide))
        return;
    Boxes.Hide->setChecked(hide);
    // setChecked does not emit clicked, so a dialog that listens to clicked learns nothing from
    // these two lines; StyleChanged is therefore raised by hand below.
    Boxes.Italic->setChecked(Font.Italic);
    Boxes.Underline->setChecked(Font.Underline);
    // Setting the height box raises the flag by itself; only a real change
    // of size may leave it raised.
    const bool sizeChanged = Part.SizeChanged;
    Boxes.Height->setCurrentText(FontHeightText(Font.Size));
    // Assigned after the box is set, to overwrite a flag raised merely by rewriting the same
    // height in another form. An edit made before the font dialog opened still counts through the
    // saved value.
    Part.SizeChanged = sizeChanged || Font.Size != before;
    Part.StyleChanged = true;
}
