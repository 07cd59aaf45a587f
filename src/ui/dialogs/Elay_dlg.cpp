/*
 * Lets the user edit a layer's attributes in widgets that outside code fills beforehand and reads
 * afterwards; nothing here writes to a layer. FillLineList and the field values have to be in
 * place before the dialog is shown, because showEvent runs FormShow, which clears the four change
 * flags. From then on the handlers set a flag for each attribute the user touches. List rows
 * double as indexes into the palette, width and line type tables, so their order must match those
 * tables.
 */
#include "ui/dialogs/Elay_dlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/Tltlist.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/FormTranslate.h"
#include "ui/buttons/DialogButtons.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Qt widgets must not outlive the QApplication, so FreeEditLayerDlg has to run before it ends;
// left alone, this static would be destroyed only after main returns.
std::unique_ptr<TEditLayerDlg> g_editLayerDlg;
}

TEditLayerDlg::TEditLayerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditLayerDlg"));
    setWindowTitle(QStringLiteral("Edycja warstwy"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    NameLabel = new QLabel(QStringLiteral("Nazwa:"), this);
    NameEd = new QLineEdit(this);
    NameEd->setObjectName(QStringLiteral("NameEd"));
    form->addRow(NameLabel, NameEd);

    ColorCbx = new TDropDownCombo(this);
    ColorCbx->setObjectName(QStringLiteral("ColorCbx"));
    // Row i must stay palette entry i, since the handlers index PaletteColors with the row. The
    // last row is different: it opens the colour chooser. A missing swatch leaves an empty icon
    // and keeps the row.
    for (int i = 0; i < PaletteCount; ++i)
        ColorCbx->addItem(i < ColorSwatches.size() ? QIcon(QPixmap::fromImage(ColorSwatches.at(i))) : QIcon(),
                          QString::fromUtf8(PaletteNames[std::size_t(i)]));
    // Wide enough for the longest name with its swatch, closed and open.
    ColorCbx->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ColorCbx->view()->setMinimumWidth(ColorCbx->minimumSizeHint().width());
    form->addRow(QStringLiteral("Kolor :"), ColorCbx);

    auto* lineRow = new QHBoxLayout;
    LineCb = new TDropDownCombo(this);
    LineCb->setObjectName(QStringLiteral("LineCb"));
    LineCb->setIconSize(QSize(100, 14));
    PickCodeBtn = NamedButton(this, "PickCodeBtn", QStringLiteral("..."));
    PickCodeBtn->setToolTip(QStringLiteral("Tabela linii"));
    lineRow->addWidget(LineCb, 1);
    lineRow->addWidget(PickCodeBtn);
    form->addRow(QStringLiteral("Linia:"), lineRow);

    WidthCb = new TDropDownCombo(this);
    WidthCb->setObjectName(QStringLiteral("WidthCb"));
    for (int i = 0; i < LineWidthCount; ++i)
        WidthCb->addItem(i < WidthSwatches.size() ? QIcon(QPixmap::fromImage(WidthSwatches.at(i))) : QIcon(),
                         FormatDecimals(2, LineWidths[std::size_t(i)] / 10) + QStringLiteral(" mm"));
    form->addRow(QStringLiteral("Grubość:"), WidthCb);

    SublayerEd = new QLineEdit(QStringLiteral("0"), this);
    SublayerEd->setObjectName(QStringLiteral("SublayerEd"));
    SublayerEd->setMaxLength(4);
    // The validator lets the field stand empty, so its text may hold no digits when the dialog
    // closes.
    SublayerEd->setValidator(new QIntValidator(0, 9999, SublayerEd));
    form->addRow(QStringLiteral("Nr podwarstwy (dla ewmapy)"), SublayerEd);
    v->addLayout(form);

    Freeze = new QCheckBox(QStringLiteral("Zablokuj edycję tej warstwy"), this);
    Freeze->setObjectName(QStringLiteral("Freeze"));
    v->addWidget(Freeze);
    FontBtn = NamedButton(this, "FontBtn", QStringLiteral("Czcionka ..."));
    v->addWidget(FontBtn);
    CheckBox1 = new QCheckBox(QStringLiteral("Zmień atrybuty wszystkich obiektów warstwy"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();
    v->addWidget(CheckBox1);
    const TOkCancel okCancel =
        OkCancelButtons(this, {.Place = TButtonsPlace::Across, .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    v->addLayout(okCancel.Row);

    // The activated signal comes from user choices, even of the same row, and not from
    // setCurrentIndex, so filling the combos from code marks nothing as changed.
    connect(ColorCbx, &QComboBox::activated, this, [this] { ColorCbxChange(); });
    ColorCbx->OnDropDown = [this] { ColorChanged = true; };
    connect(LineCb, &QComboBox::activated, this, [this] { LineChanged = true; });
    LineCb->OnDropDown = [this] { LineChanged = true; };
    connect(WidthCb, &QComboBox::activated, this, [this] { WidthChanged = true; });
    WidthCb->OnDropDown = [this] { WidthChanged = true; };
    connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
    connect(PickCodeBtn, &QPushButton::clicked, this, [this] { PickCodeBtnClick(); });

    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

// Rebuilds the list so that row i is line type i, which PickCodeBtnClick relies on. With 12 types
// and 10 previews it gets 10 rows; without a LineTypes table it stays empty.
void TEditLayerDlg::FillLineList()
{
    LineCb->clear();
    if (!LineTypes)
        return;
    const int n = std::min(LineTypes->Count(), int(LineTypeBitmaps.size()));
    for (int i = 0; i < n; ++i)
        LineCb->addItem(QIcon(QPixmap::fromImage(LineTypeBitmaps.at(i))),
                        QString::number(LineTypes->GetItems(i)->Code));
}

void TEditLayerDlg::SetNameVisible(bool Visible)
{
    NameLabel->setVisible(Visible);
    NameEd->setVisible(Visible);
}

void TEditLayerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TEditLayerDlg::FormShow()
{
    // isVisibleTo asks whether the field was hidden by SetNameVisible, whatever the state of the
    // dialog itself.
    if (NameEd->isVisibleTo(this))
        NameEd->setFocus();
    const int c = ColorCbx->currentIndex();
    // A plain palette row overrides LayerColor. On the last row, or with no row selected,
    // LayerColor keeps the value it was given, which is how a custom colour gets in.
    if (c >= 0 && c < PaletteCount - 1)
        LayerColor = PaletteColors[std::size_t(c)];
    WidthChanged = ColorChanged = LineChanged = FontChanged = false;
}

// The last row asks for a custom colour, starting from LayerColor, and a cancelled chooser leaves
// LayerColor as it was. The row still counts as touched.
void TEditLayerDlg::ColorCbxChange()
{
    const int c = ColorCbx->currentIndex();
    if (c == PaletteCount - 1) {
        TColor chosen = LayerColor;
        if (Prompt().ChooseColor(chosen))
            LayerColor = chosen;
    } else if (c >= 0) {
        LayerColor = PaletteColors[std::size_t(c)];
    }
    ColorChanged = true;
}

void TEditLayerDlg::FontBtnClick()
{
    TFontDlg& dlg = FontDlg();
    dlg.SetFont(LayerFont, HideBackground);
    if (dlg.ExecuteAssign(LayerFont, HideBackground))
        FontChanged = true;
}

// Passes the current row to the line type table and takes a row back, -1 meaning no choice. The
// result is checked against the list, which can be shorter than the table when previews are
// missing. LineChanged is set by hand because setCurrentIndex does not emit activated.
void TEditLayerDlg::PickCodeBtnClick()
{
    const int i = LineTypesDlg().Execute(LineCb->currentIndex());
    if (i != -1 && i >= 0 && i < LineCb->count()) {
        LineCb->setCurrentIndex(i);
        LineChanged = true;
    }
}

void TEditLayerDlg::OKBtnClick()
{
    // Only the layer manager's own OK puts the edit into the map; a
    // manager cancelled afterwards leaves the map as it was.
    accept();
}

TEditLayerDlg& EditLayerDlg()
{
    if (!g_editLayerDlg)
        g_editLayerDlg = std::make_unique<TEditLayerDlg>();
    return *g_editLayerDlg;
}

// References obtained from EditLayerDlg dangle after this; a later call builds a fresh dialog with
// an empty line list.
void FreeEditLayerDlg()
{
    g_editLayerDlg.reset();
}
