/*
 * Changes the height of the map's texts from one size to another, as a dialog and as a function
 * that works without it. ChangeTextSizes checks both heights, walks the map's objects once and
 * handles undo, redrawing and the modified mark along the way. Its result steers the dialog: a
 * negative number keeps it open on the field at fault, while zero or more closes it. The dialog is
 * created once and kept, so its fields still show the last heights when it is opened again.
 */
#include "ui/dialogs/Vart_dlg.h"

#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/NumberMessage.h"
#include "platform/UserPrompt.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TVarTextDlg> g_varTextDlg;

// The type tag decides which cast is valid. Objects of other types give nullptr, which the caller
// takes as a sign to skip them.
TFont* FontOf(T_Node& Node)
{
    switch (Node.TypeTag()) {
    case otText: return &static_cast<T_Text&>(Node).Font;
    case otMemo: return &static_cast<T_Memo&>(Node).Font;
    default: return nullptr;
    }
}

// Positions of the objects that may paint on the screen's window now or
// once their texts are Growth times as large (none without a screen). A
// text's reach in the index is a size in font units, so a larger font unit
// finds every text that the change may bring into the window.
std::vector<int> OnScreen(T_Viewport* View, double Growth)
{
    std::vector<int> at;
    if (View) {
        TIndexQuery q = IndexQueryFor(*View, 2);
        // Growth below 1 is raised to 1, because shrinking texts must still be found at their
        // present, larger reach. Going from 1.8 to 3.5 mm means sizes 7 and 14, so the unit is
        // doubled.
        q.FontUnit *= std::max(1.0, Growth);
        MapObjects->Candidates(q, at);
    }
    return at;
}

} // namespace

int ChangeTextSizes(const QString& OldHeight, const QString& NewHeight)
{
    int oldSize = 0, newSize = 0;
    double typed = 0;
    // Two separate checks give two messages: one for input that is no number, one for a number
    // that gives no usable size, such as 0.1 mm, which rounds to 0. Both return -1 before anything
    // is changed.
    if (!ReadTypedReal(OldHeight, typed) || !ReadTypedReal(NewHeight, typed)) {
        ShowError(BadRealNumberMessage());
        return -1;
    }
    if (!HeightToFontSize(OldHeight, oldSize) || !HeightToFontSize(NewHeight, newSize)) {
        ShowError(QStringLiteral("Nieprawidłowa wysokość tekstu !"));
        return -1;
    }
    // The same height again changes no text.
    if (!MapObjects || oldSize == newSize)
        return 0;
    // Without a canvas the view stays null; the sizes still change, but nothing is drawn.
    T_Viewport* view = MapViewport && MapViewport->Canvas ? MapViewport : nullptr;

    // Texts off the window are neither erased nor drawn: the index tells
    // which may show before or after the change, asked once, before the
    // index has to read the changed texts again.
    const std::vector<int> near = OnScreen(view, double(newSize) / oldSize);
    int changed = 0;
    if (UndoList)
        UndoList->BeginUndo();
    auto next = near.begin();
    const int n = MapObjects->Count();
    for (int i = 0; i < n; ++i) {
        T_Node* node = MapObjects->GetItems(i);
        TFont* font = FontOf(*node);
        // Only an exact match of the rounded size counts, and objects that are not showed keep
        // their size.
        if (!font || font->Size != oldSize || !node->Showed())
            continue;
        // Added while the text still has its old size, since the undo record is about the state
        // before the change.
        if (UndoList)
            UndoList->Add(node, udModify);
        // Walks two rising sequences together, which needs the positions in near to be in
        // ascending order. With near holding 2 and 5, object 3 moves past 2 and is not drawn,
        // while object 5 matches. The loop may skip several entries, because objects passed over
        // above do not advance it.
        while (next != near.end() && *next < i)
            ++next;
        const bool shown = view && next != near.end() && *next == i;
        // The erasing draw has to run with the old size, or it would not cover what is on the
        // screen; the new drawing follows after the size is set.
        if (shown)
            node->Draw(*view, true);
        font->Size = newSize;
        // Reported once the new size is in place, so that whatever is worked out again from the
        // object uses it.
        T_Object_List::Reshaped(*node);
        if (shown)
            node->Draw(*view, false);
        ++changed;
    }
    if (UndoList)
        UndoList->EndUndo();
    if (view && changed > 0 && MainForm && MainForm->Paper)
        MainForm->Paper->update();
    if (changed > 0)
        MapModified = true;
    return changed;
}

TVarTextDlg::TVarTextDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VarTextDlg"));
    setWindowTitle(QStringLiteral("Zmiana rozmiaru czcionki"));
    auto* grid = new QGridLayout(this);
    const QStringList heights = {QStringLiteral("1.0"), QStringLiteral("1.4"), QStringLiteral("1.8"),
                                 QStringLiteral("2.5"), QStringLiteral("3.5"), QStringLiteral("5.0"),
                                 QStringLiteral("7.0"), QStringLiteral("10.0")};
    SizeoldEd = new QLineEdit(this);
    SizeoldEd->setObjectName(QStringLiteral("SizeoldEd"));
    SizeoldL_B = new QListWidget(this);
    SizeoldL_B->setObjectName(QStringLiteral("SizeoldL_B"));
    SizeoldL_B->addItems(heights);
    SizenewEd = new QLineEdit(this);
    SizenewEd->setObjectName(QStringLiteral("SizenewEd"));
    SizenewL_B = new QListWidget(this);
    SizenewL_B->setObjectName(QStringLiteral("SizenewL_B"));
    SizenewL_B->addItems(heights);
    grid->addWidget(new QLabel(QStringLiteral("Z wysokości"), this), 0, 0);
    grid->addWidget(SizeoldEd, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm       na"), this), 0, 2);
    grid->addWidget(SizenewEd, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 0, 4);
    grid->addWidget(SizeoldL_B, 1, 1);
    grid->addWidget(SizenewL_B, 1, 3);
    const TOkCancel okCancel =
        OkCancelButtons(this, {.Ok = QStringLiteral("&OK"), .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    grid->addLayout(okCancel.Row, 2, 0, 1, 5);

    // Row 2 is "1.8". Setting the row from code does not emit itemClicked, so the fields are given
    // the same text separately.
    SizeoldL_B->setCurrentRow(2);
    SizenewL_B->setCurrentRow(2);
    SizeoldEd->setText(QStringLiteral("1.8"));
    SizenewEd->setText(QStringLiteral("1.8"));

    connect(SizeoldL_B, &QListWidget::itemClicked, this, [this] { SizeoldL_BClick(); });
    connect(SizenewL_B, &QListWidget::itemClicked, this, [this] { SizenewL_BClick(); });
    PrepareDialog(this);
}

// Copies one way only: typing a height into the field does not move the list's selection.
void TVarTextDlg::SizeoldL_BClick()
{
    if (QListWidgetItem* item = SizeoldL_B->currentItem())
        SizeoldEd->setText(item->text());
}

void TVarTextDlg::SizenewL_BClick()
{
    if (QListWidgetItem* item = SizenewL_B->currentItem())
        SizenewEd->setText(item->text());
}

void TVarTextDlg::OKBtnClick()
{
    // Zero changed texts is still a success and closes the dialog; only a refused height keeps it
    // open.
    if (ChangeTextSizes(SizeoldEd->text(), SizenewEd->text()) < 0) {
        int size = 0;
        // When the old height is good, the new one must be at fault. If both are bad, the old one
        // gets the focus first.
        QLineEdit* bad = HeightToFontSize(SizeoldEd->text(), size) ? SizenewEd : SizeoldEd;
        bad->setFocus();
        bad->selectAll();
        return;
    }
    accept();
}

TVarTextDlg& VarTextDlg()
{
    if (!g_varTextDlg)
        g_varTextDlg = std::make_unique<TVarTextDlg>();
    return *g_varTextDlg;
}

void FreeVarTextDlg()
{
    g_varTextDlg.reset();
}
