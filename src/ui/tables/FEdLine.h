#pragma once
// "Edycja Stylów Linii": a line table of the LINIE folder, record by
// record, with a segment drawn in the pattern being edited (an empty
// pattern shows the K-1 signature of the code).
#include "ui/tables/TableEditor.h"

class TFEdLine : public TTableEditor {
    Q_OBJECT
public:
    explicit TFEdLine(QWidget* parent = nullptr);

protected:
    void DrawPreview(QImage& Image) override;
};
