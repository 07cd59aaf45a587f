/*
 * Shows one line's data and writes an edited name and height back to it. SetLine stores the line
 * with its node number, Fill copies its values into the widgets, and Finish ends the dialog in
 * either mode. One instance serves both modal and modeless use, so the mode and the line are set
 * anew at each SetLine. In modeless use the map can change behind the dialog, hence OK and the
 * transfer ask LineAlive before they touch the line.
 */
#include "geodesy/parcels/window/Dzdlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/parcels/ParcelTransfer.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/ModalDialog.h"
#include "ui/FormTranslate.h"
#include "ui/tools/TextTools.h"
#include "ui/buttons/DialogButtons.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TDzialkaDlg> dzialkaDlg;

// The number is formatted with a point, which is then exchanged: 12.5 with "%0.2f" gives "12.50",
// shown as "12,50" where the separator is a comma.
QString Fixed(const char* Format, double Value)
{
    return QString::asprintf(Format, Value).replace(QLatin1Char('.'), GetDecimalSeparator());
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QLatin1String(Name));
    return l;
}

} // namespace

TDzialkaDlg::TDzialkaDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DzialkaDlg"));
    setWindowTitle(QStringLiteral("Informacja o linii"));
    auto* layout = new QVBoxLayout(this);
    HeaderLb = NewLabel(this, "HeaderLb", QStringLiteral("Obwodnica:"));
    layout->addWidget(HeaderLb);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Fill pads its columns with blanks, so they line up only in unwrapped text of a fixed-width
    // font.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(Memo1, 1);

    auto* grid = new QGridLayout;
    Nr = new QLineEdit(this);
    Nr->setObjectName(QStringLiteral("Nr"));
    Nr->setMaxLength(T_Line::NameLength);
    auto* nrLabel = NewLabel(this, "NrLb", QStringLiteral("Nr działki"));
    nrLabel->setBuddy(Nr);
    StraightTextBtn = NamedButton(this, "StraightTextBtn", QStringLiteral("T"));
    StraightTextBtn->setToolTip(QStringLiteral("Wstaw nr na mapę"));
    grid->addWidget(nrLabel, 0, 0);
    grid->addWidget(Nr, 0, 1);
    grid->addWidget(StraightTextBtn, 0, 2);
    AreaLb = NewLabel(this, "AreaLb", QStringLiteral("Pole:"));
    LenLb = NewLabel(this, "LenLb", QStringLiteral("Długość:"));
    Hsr = NewLabel(this, "Hsr", QStringLiteral("H średnie:"));
    grid->addWidget(AreaLb, 1, 0, 1, 3);
    grid->addWidget(LenLb, 2, 0, 1, 3);
    grid->addWidget(Hsr, 3, 0, 1, 3);
    grid->addWidget(NewLabel(this, "LayerCaption", QStringLiteral("Warstwa:")), 4, 0);
    LayerLb = NewLabel(this, "LayerLb", QString());
    grid->addWidget(LayerLb, 4, 1, 1, 2);
    LabelH = NewLabel(this, "LabelH", QStringLiteral("H (warstwicy)"));
    EditH = new QLineEdit(this);
    EditH->setObjectName(QStringLiteral("EditH"));
    LabelH->setBuddy(EditH);
    grid->addWidget(LabelH, 5, 0);
    grid->addWidget(EditH, 5, 1, 1, 2);
    layout->addLayout(grid);
    HintLabel = NewLabel(this, "HintLabel", QString());
    HintLabel->hide();
    layout->addWidget(HintLabel);

    ZentrixBtn = NamedButton(this, "ZentrixBtn", QStringLiteral("Do Zentrix"));
    const TOkCancel okCancel = OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj"),
                                                      .OnOk = [this] { OKBtnClick(); },
                                                      .OnCancel = [this] { CancelBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    // Index 0 puts this button in front of OK and Cancel in their row.
    okCancel.Row->insertWidget(0, ZentrixBtn);
    layout->addLayout(okCancel.Row);

    connect(ZentrixBtn, &QPushButton::clicked, this, &TDzialkaDlg::ZentrixBtnClick);
    connect(StraightTextBtn, &QPushButton::clicked, this, &TDzialkaDlg::StraightTextBtnClick);
    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

bool TDzialkaDlg::SetLine(T_Line* Line0, bool Modal, bool Warstwica)
{
    Line = Line0;
    if (!Line)
        return false;
    // The number is kept beside the pointer because a new node may later get the address of a
    // deleted one.
    lineId_ = Line->NodeID;
    modal_ = Modal;
    // Only Finish(true) changes this, so a modal dialog closed in another way answers false.
    res = false;
    if (!Warstwica && !Line->Closed())
        Prompt().Message(QStringLiteral("Ta linia nie jest domknięta"), UserPrompt::Kind::Warning);
    Fill();
    LabelH->show();
    EditH->show();
    if (Modal) {
        setModal(true);
        ShowModal(*this);
        return res;
    }
    // The modeless call returns at once; its true means the dialog was shown, not that OK was
    // pressed.
    setModal(false);
    ShowWindow(*this);
    return true;
}

void TDzialkaDlg::Fill()
{
    HintLabel->hide();
    HeaderLb->setText(QStringLiteral("Obwodnica (%1 punktów):").arg(Line->Count()));
    Nr->setText(Line->Name);
    // The sign of the area is dropped for display.
    AreaLb->setText(Fixed("Pole: %0.2f", std::fabs(ReducedLineArea(*Line))));
    LenLb->setText(Fixed("Długość: %0.2f", ReducedLineLength(*Line)));
    const T_Layer* layer = LayerByNumber(Line->LayerNumber);
    LayerLb->setText(layer ? layer->Name : QStringLiteral("0"));
    QStringList rows;
    double sum = 0;
    int heights = 0;
    for (int i = 0; i < Line->Count(); ++i) {
        const T_Real_Point v = Line->GetPoint(i);
        QString nr;
        FreePointNumberAt(nr, v.X, v.Y);
        const T_Free_Point* fp = FreePointAt(v.X, v.Y);
        const double h = fp ? fp->Height : 0;
        // A height of 0 counts as no height and stays out of the mean: 100, 0 and 102 give 202 / 2
        // = 101.
        if (h != 0) {
            sum += h;
            ++heights;
        }
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(nr, 12)
                    .arg(FormatCoord(v.X), 12)
                    .arg(FormatCoord(v.Y), 12)
                    .arg(FormatHeight(h), 12);
    }
    Memo1->setPlainText(rows.join(QLatin1Char('\n')));
    // With no height found the label is emptied, which also avoids a division by zero.
    Hsr->setText(heights ? Fixed("H śr.: %0.3f", sum / heights) : QString());
    EditH->setText(Line->Height() == T_Line::NoHeight ? QString() : Fixed("%0.2f", Line->Height()));
    // OK compares against this text to tell an edit from a rounding: a height of 101.237 shows as
    // 101.24 and remains 101.237 if the field is left alone.
    shownHeight_ = EditH->text();
}

bool TDzialkaDlg::LineAlive() const
{
    // SetLine is still waiting in this mode, and the line need not be on the map at all.
    if (modal_)
        return true;
    if (!Line || !MapObjects)
        return false;
    // Pointers are compared first, and NodeID is read from the node in the list, so a deleted line
    // is never followed.
    for (T_Node* n : *MapObjects)
        if (n == Line)
            return n->NodeID == lineId_;
    return false;
}

void TDzialkaDlg::Finish(bool Result)
{
    // The result must be set before the modal loop ends, as SetLine returns it right afterwards.
    res = Result;
    if (modal_)
        done(Result ? Accepted : Rejected);
    else
        hide();
}

void TDzialkaDlg::OKBtnClick()
{
    // An empty field means a line without a height.
    double h = T_Line::NoHeight;
    const QString text = EditH->text().trimmed();
    // The text is checked before the line is touched; after a bad number the dialog stays open
    // with the field selected.
    if (!text.isEmpty() && !ReadTypedReal(text, h)) {
        ShowError(BadRealNumberMessage());
        EditH->setFocus();
        EditH->selectAll();
        return;
    }
    if (!LineAlive()) {
        ShowError(QStringLiteral("Tej linii nie ma już na mapie"));
        Line = nullptr;
        Finish(false);
        return;
    }
    // The height shown and not edited is the line's own, not its rounding.
    if (EditH->text() == shownHeight_)
        h = Line->Height();
    const QString name = Nr->text().left(T_Line::NameLength);
    // An unchanged line gets no undo step and does not mark the map as modified.
    if (name == Line->Name && h == Line->Height()) {
        Finish(true);
        return;
    }
    // A modal dialog may edit a line outside MapObjects; such a line is changed without an undo
    // step.
    const bool onMap = MapObjects && std::find(MapObjects->begin(), MapObjects->end(), Line) != MapObjects->end();
    if (onMap && UndoList) {
        UndoList->BeginUndo();
        // The line is recorded before the assignments below, while it still has its old name and
        // height.
        UndoList->Add(Line, udModify);
        UndoList->EndUndo();
    }
    Line->Name = name;
    Line->SetHeight(h);
    MapModified = true;
    Finish(true);
}

void TDzialkaDlg::CancelBtnClick()
{
    Finish(false);
}

void TDzialkaDlg::ZentrixBtnClick()
{
    if (!LineAlive()) {
        ShowError(QStringLiteral("Tej linii nie ma już na mapie"));
        return;
    }
    // The number typed in the field is sent, even if OK has not yet stored it in the line.
    TransferParcel(*Line, Nr->text(), false);
}

void TDzialkaDlg::StraightTextBtnClick()
{
    PlaceTextOnMap(Nr->text());
}

void TDzialkaDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The instance is reused, so the focus is put back on the number at each showing.
    Nr->setFocus();
}

TDzialkaDlg& DzialkaDlg()
{
    if (!dzialkaDlg)
        dzialkaDlg = std::make_unique<TDzialkaDlg>();
    return *dzialkaDlg;
}

void FreeDzialkaDlg()
{
    // A widget must not outlive QApplication, while a static pointer lasts until the program
    // exits, so this has to be called earlier. A later DzialkaDlg() would create a new instance,
    // and references from before are then invalid.
    dzialkaDlg.reset();
}
