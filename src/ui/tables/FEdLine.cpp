/*
 * Sets up the line style editor and draws its preview, a horizontal segment across the middle of
 * the 200 by 40 picture, from the code and pattern now in the edit fields.
 */
#include "ui/tables/FEdLine.h"

#include "document/render/Canvas.h"
#include "document/render/LineStyle.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TFEdLine::TFEdLine(QWidget* parent)
    : TTableEditor(QStringLiteral("FEdLine"), QStringLiteral("Edycja Stylów Linii"), QSize(200, 40), parent)
{
    Finish(nullptr);
    // The line table's code is its number.
    if (auto* form = findChild<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(EditCode)))
            label->setText(QStringLiteral("Numer"));
    }
}

void TFEdLine::DrawPreview(QImage& Image)
{
    bool ok = false;
    int code = EditCode->text().trimmed().toInt(&ok);
    // A code that is empty or not a number is drawn as code 0.
    if (!ok)
        code = 0;
    TCanvas canvas(&Image);
    canvas.Pen.Color = clBlack;
    const QPoint a(0, 20), b(200, 20);
    // Cleared so that a remainder from earlier drawing cannot shift the start of this pattern.
    PatternRemainder = 0;
    DrawPatternSegment(a, a, b, b, code, EditDesc->text(), 1, 0.002, 0.002, 1, canvas);
}
