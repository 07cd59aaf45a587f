/*
 * Edits the map's bounds as two corners held in four text fields. FormActivate fills them from the
 * viewport, CountBtnClick and Button65Click overwrite them with the drawing's extent or a sheet's
 * corners, and OKBtnClick checks them and writes them back. Until then the viewport is untouched,
 * which lets reject undo changes by reading it again. Button2Click is different: it adds the
 * outline to the map at once.
 */
#include "geodesy/sheets/window/Dlgmapgr.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "geodesy/core/SheetNames.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The one place that owns the dialog; the accessors at the end create, look up or release it
// through this reference.
std::unique_ptr<TMapCoords>& MapCoordsInstance()
{
    static std::unique_ptr<TMapCoords> dlg;
    return dlg;
}

QLineEdit* CornerEdit(const QString& Name, QWidget* Parent)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    return e;
}

} // namespace

TMapCoords::TMapCoords(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapCoords"));
    setWindowTitle(QStringLiteral("Granice mapy"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Granice mapy:"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(heading);

    // Builds one corner group. The box and field pointers are passed by reference, so the lambda
    // fills the members themselves.
    auto corners = [this](QGroupBox*& box, const QString& name, const QString& title, QLineEdit*& x, QLineEdit*& y,
                          const QString& xName, const QString& yName) {
        box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto* form = new QFormLayout(box);
        x = CornerEdit(xName, box);
        y = CornerEdit(yName, box);
        form->addRow(QStringLiteral("X:"), x);
        form->addRow(QStringLiteral("Y:"), y);
    };
    corners(LDGb, QStringLiteral("LDGb"), QStringLiteral("Lewy dolny narożnik:"), LDXEd, LDYEd,
            QStringLiteral("LDXEd"), QStringLiteral("LDYEd"));
    corners(RUGb, QStringLiteral("RUGb"), QStringLiteral("Prawy górny narożnik:"), RUXEd, RUYEd,
            QStringLiteral("RUXEd"), QStringLiteral("RUYEd"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(LDGb);
    boxes->addWidget(RUGb);
    layout->addLayout(boxes);

    CountBtn = NamedButton(this, "CountBtn", QStringLiteral("Całość rysunku...."));
    Button65 = NamedButton(this, "Button65", QStringLiteral("Arkusz 65...."));
    Button2 = NamedButton(this, "Button2", QStringLiteral("Wstaw granice na rysunek"));
    ShowBorder = new QCheckBox(QStringLiteral("Pokaż granice na rysunku"), this);
    ShowBorder->setObjectName(QStringLiteral("ShowBorder"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(CountBtn);
    actions->addWidget(Button65);
    actions->addWidget(Button2);
    layout->addLayout(actions);
    layout->addWidget(ShowBorder);

    // The dialog closes only when OKBtnClick accepts the values; otherwise it stays open with the
    // faulty field focused.
    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"), .OnOk = [this] {
                                                          if (OKBtnClick())
                                                              accept();
                                                      }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);

    connect(CountBtn, &QPushButton::clicked, this, [this] { CountBtnClick(); });
    connect(Button65, &QPushButton::clicked, this, [this] { Button65Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    PrepareDialog(this);
}

void TMapCoords::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Kept for reject, which puts the check box back to its state at the time of showing.
    shownWithBorder_ = ShowBorder->isChecked();
    FormActivate();
}

// The fields are refilled as well as the check box, because Border goes on reading both after the
// window is closed.
void TMapCoords::reject()
{
    ShowBorder->setChecked(shownWithBorder_);
    FormActivate();
    QDialog::reject();
}

// Shows the bounds with two decimals, and OKBtnClick later takes them from this text. Without a
// viewport the fields keep what they hold.
void TMapCoords::FormActivate()
{
    if (!MapViewport)
        return;
    const T_Viewport& v = *MapViewport;
    LDXEd->setText(FormatDecimals(2, v.minxv));
    LDYEd->setText(FormatDecimals(2, v.minyv));
    RUXEd->setText(FormatDecimals(2, v.maxxv));
    RUYEd->setText(FormatDecimals(2, v.maxyv));
    OKBtn->setFocus();
}

void TMapCoords::CountBtnClick()
{
    if (!MapObjects || MapObjects->Count() == 0)
        return;
    // The box starts at the first object's own point, so that an object
    // without extent does not pull the box to 0, 0.
    T_Node* first = MapObjects->GetItems(0);
    double minx = first->X, miny = first->Y;
    // A line's starting point is taken from its first vertex; one without vertices falls back to
    // its X and Y.
    if (first->TypeTag() == otLine) {
        const auto* line = static_cast<const T_Line*>(first);
        if (line->Count() > 0) {
            const T_Real_Point p = line->GetPoint(0);
            minx = p.X;
            miny = p.Y;
        }
    }
    // The box begins with no size at that point and is then passed through each object's GetMax in
    // turn.
    double maxx = minx, maxy = miny;
    for (T_Node* node : *MapObjects)
        node->GetMax(minx, miny, maxx, maxy);
    LDXEd->setText(FormatDecimals(2, minx));
    LDYEd->setText(FormatDecimals(2, miny));
    RUXEd->setText(FormatDecimals(2, maxx));
    RUYEd->setText(FormatDecimals(2, maxy));
}

void TMapCoords::Button65Click()
{
    QString name;
    if (!Prompt().InputQuery(QStringLiteral("Obliczanie narożników"), QStringLiteral("Podaj godło arkusza (np. 343.434.4)"),
                             name))
        return;
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    // A designation that does not fit the set reference system leaves the four fields as they
    // were.
    if (!SheetNameToRect(Cfg.Strefa65, name, minx, miny, maxx, maxy)) {
        ShowError(QStringLiteral("Niepoprawne godło"));
        return;
    }
    LDXEd->setText(FormatDecimals(2, minx));
    LDYEd->setText(FormatDecimals(2, miny));
    RUXEd->setText(FormatDecimals(2, maxx));
    RUYEd->setText(FormatDecimals(2, maxy));
}

void TMapCoords::Button2Click()
{
    double ldx = 0, ldy = 0, rux = 0, ruy = 0;
    // One unreadable field is enough to stop before a line is created.
    if (!ReadTypedReal(LDXEd->text(), ldx) || !ReadTypedReal(LDYEd->text(), ldy)
        || !ReadTypedReal(RUXEd->text(), rux) || !ReadTypedReal(RUYEd->text(), ruy))
        return;
    if (!MapObjects)
        return;
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    // The outline runs lower left, upper left, upper right, lower right; the fifth point repeats
    // the first to close it.
    line->AddPoint(ldx, ldy);
    line->AddPoint(rux, ldy);
    line->AddPoint(rux, ruy);
    line->AddPoint(ldx, ruy);
    line->AddPoint(ldx, ldy);
    line->SetExtends();
    DrawOnScreen(*line, false);
    // The line is handed over to the map's list by pointer, so it must not be deleted here.
    MapObjects->Add(line);
    if (MainForm)
        MainForm->Paper->update();
}

// Reads all four values and checks their order before changing the viewport, so a refused entry
// has no partial effect. False means the user was told and the dialog should stay open.
bool TMapCoords::OKBtnClick()
{
    double v[4] = {};
    // The order of the fields fixes the indexes used below: 0 and 1 are the lower left X and Y, 2
    // and 3 the upper right.
    QLineEdit* edits[4] = {LDXEd, LDYEd, RUXEd, RUYEd};
    for (int i = 0; i < 4; ++i) {
        if (!ReadTypedReal(edits[i]->text(), v[i])) {
            ShowError(BadRealNumberMessage());
            edits[i]->setFocus();
            return false;
        }
    }
    // Equal values pass: 100 and 100 is accepted, 100.01 and 100 is not.
    if (v[0] > v[2]) {
        ShowError(QStringLiteral("Współrzędna X lewego dolnego narożnika większa niż prawego górnego!"));
        RUXEd->setFocus();
        return false;
    }
    if (v[1] > v[3]) {
        ShowError(QStringLiteral("Współrzędna Y lewego dolnego narożnika większa niż prawego górnego!"));
        RUYEd->setFocus();
        return false;
    }
    if (MapViewport) {
        T_Viewport& view = *MapViewport;
        view.minxv = v[0];
        view.minyv = v[1];
        view.maxxv = v[2];
        view.maxyv = v[3];
        view.SetNewWindow(view.minxv, view.minyv, view.maxxv, view.maxyv);
    }
    if (MainForm)
        MainForm->ValidateObjects();
    return true;
}

// Stops at the first condition that fails, so with the box unticked the arguments stay untouched,
// while a bad third field leaves the first two already written. Callers should use the values only
// when it returns true.
bool TMapCoords::Border(double& LDX, double& LDY, double& RUX, double& RUY) const
{
    return ShowBorder->isChecked() && ReadTypedReal(LDXEd->text(), LDX) && ReadTypedReal(LDYEd->text(), LDY)
           && ReadTypedReal(RUXEd->text(), RUX) && ReadTypedReal(RUYEd->text(), RUY);
}

// Built on first use and kept afterwards, so the fields and the check box outlive a closing of the
// window.
TMapCoords& MapCoords()
{
    auto& dlg = MapCoordsInstance();
    if (!dlg)
        dlg = std::make_unique<TMapCoords>();
    return *dlg;
}

// Null until MapCoords has been called, so asking whether a border is wanted need not create the
// dialog.
TMapCoords* MapCoordsIfCreated()
{
    return MapCoordsInstance().get();
}

// Ends the life of references got from MapCoords; the next call there starts with a new dialog.
void FreeMapCoords()
{
    MapCoordsInstance().reset();
}
