/*
 * Adds a line width list and a rotation check box to the common table editor, and previews the
 * symbol from the definition text in the edit field, not from the stored record. The preview keeps
 * the leading commands that can be read and draws them around the centre of the picture.
 */
#include "ui/tables/FEdSym.h"

#include "document/Globals.h"
#include "document/render/Canvas.h"
#include "document/render/SymbolDef.h"
#include "ui/tables/DBControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TFEdSym::TFEdSym(QWidget* parent)
    : TTableEditor(QStringLiteral("FEdSym"), QStringLiteral("Edycja Symboli"), QSize(150, 150), parent)
{
    auto* own = new QWidget(this);
    auto* form = new QFormLayout(own);
    form->setContentsMargins(0, 0, 0, 0);
    WidthCB = new QComboBox(own);
    WidthCB->setObjectName(QStringLiteral("WidthCB"));
    WidthCB->setEditable(true);
    // The same one-decimal format that the combo binding looks for when it shows a number.
    for (int i = 0; i < 7; ++i)
        WidthCB->addItem(QString::asprintf("%0.1f", LineWidths[std::size_t(i)]));
    CheckBoxRotate = new QCheckBox(QStringLiteral("Obracalny"), own);
    CheckBoxRotate->setObjectName(QStringLiteral("CheckBoxRotate"));
    form->addRow(QStringLiteral("Grubość linii"), WidthCB);
    form->addRow(QString(), CheckBoxRotate);
    // Bound after the widths are added: the first item added changes the combo's text, and a
    // binding already in place would send that to the field.
    binding_->Bind(WidthCB, QStringLiteral("Width"));
    binding_->Bind(CheckBoxRotate, QStringLiteral("Rotate"));
    Finish(own);
}

void TFEdSym::DrawPreview(QImage& Image)
{
    TCanvas canvas(&Image);
    canvas.Pen.Color = clBlack;
    // The commands up to the first that does not read yet: a definition
    // being typed is drawn as far as it goes, without a message at every
    // key.
    QStringList readable;
    TRect extent;
    for (const QString& command : EditDesc->text().split(QLatin1Char(';'))) {
        // With three commands and the second unreadable, only the first is drawn, even if the
        // third is complete.
        if (!SymbolCommandExtent(extent, command))
            break;
        readable << command;
    }
    TRect rect;
    DrawSymbolDef(75, 75, readable.join(QLatin1Char(';')), 0, 0.0002, 0.0002, 1, 1, canvas, clWhite, rect);
}
