#pragma once
// "Edycja Symboli": a symbol table of the SYMBOLE folder, record by record,
// with the drawing of the definition being edited.
#include "ui/tables/TableEditor.h"

class QCheckBox;
class QComboBox;

class TFEdSym : public TTableEditor {
    Q_OBJECT
public:
    explicit TFEdSym(QWidget* parent = nullptr);

    QComboBox* WidthCB = nullptr;
    QCheckBox* CheckBoxRotate = nullptr;

protected:
    void DrawPreview(QImage& Image) override;
};
