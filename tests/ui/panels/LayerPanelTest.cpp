/*
 * These tests check how the layer, colour and width boxes of the main window keep in step with the
 * map's layers and the active drawing attributes. A test adds layers to the global MapLayers, sets
 * ActiveLayer by hand and calls ValidateLayers, which refills the layer box and brings the active
 * values into line. For the other direction it sets a box's index and calls the matching handler
 * itself. Start() comes first because form is used right after it. Message boxes are answered by a
 * script that has to be set up before the click that raises them.
 */
#include "ui/MainFormFixture.h"

#include "document/TestNode.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QLabel>

namespace {

QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The returned pointer is the layer now in MapLayers, so a caller can chain Hide() to it. A
// non-zero sub makes the layer box show the name with a "podw." suffix.
T_Layer* AddLayer(unsigned number, const QString& name, TColor color, int code, double width, unsigned sub = 0)
{
    auto* layer = new T_Layer(number, name, color, code, width, sub, false, nullptr);
    MapLayers->Add(layer);
    return layer;
}

} // namespace

TEST_F(MainFormTest, LayerPanelHiddenActiveLayerGivesWayToTheShownOneBefore)
{
    Start();
    AddLayer(3, QStringLiteral("A"), PaletteColors[9], 0, 2.5);
    AddLayer(7, QStringLiteral("B"), PaletteColors[1], 0, 5)->Hide();
    AddLayer(9, QStringLiteral("C"), PaletteColors[2], 0, 7);
    // Layer 7 is the hidden B, so the box skips it and the choice falls back to A at index 1,
    // after the fixed entry "0".
    ActiveLayer = 7;
    form->ValidateLayers(true);
    EXPECT_EQ(Items(form->LayerCombo), (QStringList{QStringLiteral("0"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(form->LayerCombo->currentIndex(), 1);
    EXPECT_EQ(form->ActiveLayerName(), QStringLiteral("A"));
    EXPECT_EQ(ActiveLayer, 3u);
    EXPECT_EQ(ActiveColor, PaletteColors[9]);
    EXPECT_EQ(form->ColorCb->currentIndex(), 9);
    EXPECT_EQ(ActiveWidth, 2.5);
    EXPECT_EQ(form->WidthCb->currentIndex(), 2);

    // Choosing C in the box applies its attributes.
    form->LayerCombo->setCurrentIndex(2);
    // The handler is called directly, so the step does not depend on which signal of the box the
    // window listens to.
    form->LayerComboChange();
    EXPECT_EQ(ActiveLayer, 9u);
    EXPECT_EQ(ActiveColor, PaletteColors[2]);
    EXPECT_EQ(form->WidthCb->currentIndex(), 5);

    // A colour outside the palette leaves "wybierz..." selected; a width
    // outside the table leaves the width box as it was.
    AddLayer(11, QStringLiteral("D"), RGBColor(1, 2, 3), 0, 1.7);
    ActiveLayer = 11;
    form->ValidateLayers(false);
    EXPECT_EQ(ActiveLayer, 11u);
    EXPECT_EQ(form->ColorCb->currentIndex(), PaletteCount - 1);
    // Index 5 is left over from C's width of 7. The box and ActiveWidth may differ here, and
    // ActiveWidth holds the layer's real 1.7.
    EXPECT_EQ(form->WidthCb->currentIndex(), 5);
    EXPECT_EQ(ActiveWidth, 1.7);

    // The modified panel follows the flag.
    MapModified = true;
    form->ValidateLayers(true);
    EXPECT_EQ(form->ModifiedPanel->text(), QStringLiteral("Zmodyfikowany"));
    MapModified = false;
    form->ValidateLayers(true);
    EXPECT_EQ(form->ModifiedPanel->text(), QString());
}

TEST_F(MainFormTest, LayerPanelWithoutLayersAndWithSubLayers)
{
    Start();
    // No layer 5 exists. All four values differ from the defaults, so the checks below can tell a
    // reset from values left alone.
    ActiveLayer = 5;
    ActiveColor = 255;
    ActiveLineCode = 3;
    ActiveWidth = 7;
    form->ValidateLayers(true);
    EXPECT_EQ(Items(form->LayerCombo), QStringList{QStringLiteral("0")});
    EXPECT_EQ(ActiveLayer, 0u);
    EXPECT_EQ(ActiveColor, 0u);
    EXPECT_EQ(ActiveLineCode, 0);
    EXPECT_EQ(ActiveWidth, 1.3);

    AddLayer(4, QStringLiteral("Budynki"), 0, 0, 1.3, 2);
    ActiveLayer = 4;
    form->ValidateLayers(true);
    EXPECT_EQ(form->LayerCombo->currentText(), QStringLiteral("Budynki podw.2"));
    EXPECT_EQ(form->ActiveLayerName(), QStringLiteral("Budynki"));
    // The cut takes the space, "podw." and at most four characters after it, so "A podw.12345"
    // keeps its last digit and gives "A5". Without a space in front, "podw.2" stays whole.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Budynki podw.2", "Budynki"}, {"Budynki podw.1234", "Budynki"}, {"podw.2", "podw.2"},
                 {"Drogi", "Drogi"}, {"A podw.12345", "A5"}};
    for (const auto& c : cases)
        EXPECT_EQ(TMainForm::ExtractLayerText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(MainFormTest, LayerPanelInfoAndSetLayerOfTheSelection)
{
    Start();
    AddLayer(1, QStringLiteral("Działki"), 0, 0, 1.3);
    AddLayer(2, QStringLiteral("Ukryta"), 0, 0, 1.3)->Hide();
    AddLayer(3, QStringLiteral("Drogi"), PaletteColors[15], 0, 1.8);
    auto* a = new T_Test_Node(QStringLiteral("a"), 10, 10, 1);
    auto* b = new T_Test_Node(QStringLiteral("b"), 20, 20, 2);
    auto* c = new T_Test_Node(QStringLiteral("c"), 30, 30, 3);
    for (T_Node* n : {static_cast<T_Node*>(a), static_cast<T_Node*>(b), static_cast<T_Node*>(c)})
        MapObjects->Add(n);
    form->ValidateLayers(true);

    // Only the third object selected: its layer becomes active.
    c->Selected = true;
    form->UstawPopupMnClick();
    EXPECT_EQ(ActiveLayer, 3u);
    EXPECT_EQ(ActiveColor, PaletteColors[15]);
    EXPECT_EQ(form->ColorCb->currentIndex(), 15);

    // Info on an object of a hidden layer: the layer cannot be chosen.
    c->Selected = false;
    b->Selected = true;
    // The answer is Yes, so it is the hidden state of layer 2 that keeps layer 3 active, not a
    // refusal.
    prompt.ExpectYesNo(QStringLiteral("Wybrany element leży na warstwie: Ukryta"), true)
        .ExpectMessage(QStringLiteral("Ta warstwa jest ukryta"));
    form->InfoBtnClick();
    EXPECT_EQ(ActiveLayer, 3u);
    // "Ustaw warstwę" says nothing in that case.
    form->UstawPopupMnClick();
    EXPECT_EQ(ActiveLayer, 3u);

    // Info answered No changes nothing; Yes chooses the layer.
    b->Selected = false;
    a->Selected = true;
    prompt.ExpectYesNo(QStringLiteral("Działki"), false);
    form->InfoBtnClick();
    EXPECT_EQ(ActiveLayer, 3u);
    prompt.ExpectYesNo(QStringLiteral("Działki"), true);
    form->InfoBtnClick();
    EXPECT_EQ(ActiveLayer, 1u);
    // Nothing selected: nothing happens, nothing is asked.
    a->Selected = false;
    form->InfoBtnClick();
}

TEST_F(MainFormTest, LayerPanelColourBoxesAndWidthIndex)
{
    Start();
    QComboBox box;
    FillColorCombo(&box);
    ASSERT_EQ(box.count(), PaletteCount);
    EXPECT_EQ(box.itemText(4), QStringLiteral("Żółty"));
    EXPECT_EQ(box.itemText(19), QStringLiteral("wybierz..."));
    EXPECT_EQ(box.itemData(3, SwatchRole).value<QImage>().pixelColor(10, 7), ToQColor(PaletteColors[3]));
    EXPECT_EQ(box.currentIndex(), 0);
    // RGBColor(1, 2, 3) is no palette entry and selects item 19, yet it reads back unchanged, so
    // the box has to keep the custom colour itself.
    const struct {
        TColor color;
        int item;
    } cases[] = {{clBlack, 0}, {RGBColor(128, 51, 0), 15}, {RGBColor(65, 65, 65), 18}, {RGBColor(1, 2, 3), 19}};
    for (const auto& c : cases) {
        SelectColorInCombo(&box, c.color);
        EXPECT_EQ(box.currentIndex(), c.item);
        EXPECT_EQ(ComboSelectedColor(&box), c.color);
    }
    // With no entry selected the colour read is 0.
    box.setCurrentIndex(-1);
    EXPECT_EQ(ComboSelectedColor(&box), 0u);

    // Choosing a palette entry in the main colour box sets the colour.
    form->ColorCb->setCurrentIndex(13);
    form->ColorCbChange();
    EXPECT_EQ(ActiveColor, PaletteColors[13]);
    form->WidthCb->setCurrentIndex(6);
    form->WidthCbChange();
    EXPECT_EQ(ActiveWidth, 10);

    // Widths need not match exactly: 2.0 gives 2, the index 2.5 has in the width box, and 35
    // shares index 9 with 40. Both 50 and -1 fall back to index 0, while 0 has an index of its
    // own, 10.
    const struct {
        double width;
        int index;
    } widths[] = {{2.0, 2}, {1.3, 0}, {1.305, 0}, {50, 0}, {40, 9}, {35, 9}, {0, 10}, {-1, 0}, {4.99, 4}};
    for (const auto& w : widths)
        EXPECT_EQ(LineWidthIndex(w.width), w.index) << w.width;
}
