/*
 * Passes requests from the rest of the program to the main window and fills and reads the colour
 * and width boxes. The routines that use MainForm check it first, so they can be called while
 * there is no main window. Tool changes go through SetToolMode, which stores the mode and then
 * tells the registered hooks. The colour box routines share a convention: the last item stands for
 * a colour of the box's own, kept in its "Tag" property.
 */
#include "ui/WindowHelpers.h"

#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/Utils.h"
#include "platform/UserPrompt.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/SwatchBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <vector>

void SetHintPanelText(const QString& Text)
{
    if (!MainForm)
        return;
    QLabel* panel = MainForm->HintPanel;
    panel->setText(Text);
    panel->setVisible(!Text.isEmpty());
    // Shown at once even inside a long command; only this panel is painted,
    // so no click or key can start another command meanwhile.
    if (panel->isVisible())
        panel->repaint();
}

void SetZoomPanelText(const QString& Text)
{
    if (MainForm)
        MainForm->ZoomPanel->setText(Text);
}

namespace {

std::vector<TToolModeChangeHook>& ToolModeChangeHooks()
{
    // Created at the first call, so a hook can be added even while other files' static objects are
    // being built.
    static std::vector<TToolModeChangeHook> hooks;
    return hooks;
}

} // namespace

void AddToolModeChangeHook(TToolModeChangeHook Hook)
{
    auto& hooks = ToolModeChangeHooks();
    if (std::find(hooks.begin(), hooks.end(), Hook) == hooks.end())
        hooks.push_back(Hook);
}

void RemoveToolModeChangeHook(TToolModeChangeHook Hook)
{
    auto& hooks = ToolModeChangeHooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), Hook), hooks.end());
}

void SetToolMode(unsigned char Mode)
{
    // Set before the hooks run, so a hook that reads ToolMode finds the new mode. They run even
    // when Mode equals the old one.
    ToolMode = Mode;
    // A copy: a hook may remove itself.
    const std::vector<TToolModeChangeHook> hooks = ToolModeChangeHooks();
    for (const TToolModeChangeHook hook : hooks)
        hook(Mode);
}

void SelectArrowTool()
{
    if (!MainForm) {
        SetToolMode(0);
        return;
    }
    MainForm->ArrowBtn->SetDown(true);
    MainForm->ArrowBtnClick();
}

QString NotAvailableText(const QString& Caption)
{
    QString c = Caption;
    c.remove(QLatin1Char('&'));
    return QStringLiteral("Polecenie „") + c.trimmed() + QStringLiteral("” nie jest jeszcze dostępne.");
}

bool ConfirmYesNo(const QString& Text)
{
    return Prompt().AskYesNo(Text);
}

void SetArrowButtonTag(TSpeedButton* Button, int X, int Y)
{
    // The first test tells left and bottom from top and right, the second picks one of the pair.
    // On a 20 by 20 button, (5, 10) has X < Y and 20 - 5 = 15 is not below 10, giving 4; (18, 10)
    // goes to the other branch, where 2 < 10 gives 2.
    if (X < Y)
        Button->Tag = Button->width() - X < Y ? 3 : 4;
    else
        Button->Tag = Button->height() - X < Y ? 2 : 1;
}

void FillColorCombo(QComboBox* Box)
{
    Box->clear();
    if (!qobject_cast<TSwatchDelegate*>(Box->itemDelegate()))
        Box->setItemDelegate(new TSwatchDelegate(Box));
    for (int i = 0; i < PaletteCount; ++i) {
        Box->addItem(QString::fromUtf8(PaletteNames[std::size_t(i)]));
        if (i < ColorSwatches.size())
            Box->setItemData(i, ColorSwatches.at(i), SwatchRole);
    }
    Box->setCurrentIndex(0);
    if (MainForm) {
        // Dropping the earlier connection keeps a box that is filled again from calling
        // ColorCbChange twice for one choice.
        QObject::disconnect(Box, &QComboBox::activated, MainForm, nullptr);
        QObject::connect(Box, &QComboBox::activated, MainForm, [Box] { MainForm->ColorCbChange(Box); });
    }
}

void SelectColorInCombo(QComboBox* Box, TColor Color)
{
    // Stored whether or not the palette has the colour, as ComboSelectedColor reads it back for
    // the last item. The loop stops short of that item, so its palette entry is never matched.
    Box->setProperty("Tag", QVariant::fromValue<uint>(Color));
    for (int i = 0; i < PaletteCount - 1 && i < Box->count(); ++i) {
        if (PaletteColors[std::size_t(i)] == Color) {
            Box->setCurrentIndex(i);
            return;
        }
    }
    Box->setCurrentIndex(Box->count() - 1);
}

TColor ComboSelectedColor(const QComboBox* Box)
{
    const int item = Box->currentIndex();
    if (item < 0)
        return 0;
    if (item == Box->count() - 1)
        return Box->property("Tag").toUInt();
    return item < PaletteCount ? PaletteColors[std::size_t(item)] : 0;
}

void FillWidthCombo(QComboBox* Box)
{
    Box->clear();
    if (!qobject_cast<TSwatchDelegate*>(Box->itemDelegate()))
        Box->setItemDelegate(new TSwatchDelegate(Box));
    for (int i = 0; i < LineWidthCount; ++i) {
        // The widths are in tenths of a millimetre: an entry of 2.5 would read "0.25 mm".
        Box->addItem(QString::asprintf("%.2f mm", LineWidths[std::size_t(i)] / 10));
        if (i < WidthSwatches.size())
            Box->setItemData(i, WidthSwatches.at(i), SwatchRole);
    }
    Box->setCurrentIndex(0);
}

bool StorePointInTable(const QString& Number, const QString& Code, double X, double Y, double H)
{
    // Without a main window the result is false and no table is touched.
    return MainForm && StorePointInTable(MainForm->GetPointTb, Number, Code, X, Y, H);
}

bool LocatePointNumber(const QString& Number)
{
    return MainForm && LocatePointNumber(MainForm->GetPointTb, Number);
}

QWidget* NewColorRow(QWidget* Parent, QComboBox*& Combo, std::function<void()> OnDropDown)
{
    auto* box = new QWidget(Parent);
    box->setObjectName(QStringLiteral("ColorBox"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Kolor:"), box));
    auto* color = new TDropDownCombo(box);
    color->OnDropDown = std::move(OnDropDown);
    color->setObjectName(QStringLiteral("ColorCb"));
    row->addWidget(color);
    Combo = color;
    // Hidden explicitly, so that showing the parent does not show the row; it needs a show of its
    // own.
    box->hide();
    return box;
}
