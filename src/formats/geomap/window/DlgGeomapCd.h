#pragma once
// "Tabela przekodowania linii": the editor of the GEO-MAP line table
// (GeoMapLines.h). Nothing opens it yet: which columns hold the line code,
// the width and the layer, and where the table is kept, are still open.
// A missing GEO-MAP code (the last column) shows red.
#include <QDialog>
#include <QStyledItemDelegate>

class QCheckBox;
class QPushButton;
class QTableWidget;

class TDlgRecodeLines : public QDialog {
    Q_OBJECT
public:
    explicit TDlgRecodeLines(QWidget* parent = nullptr);

    QCheckBox* ChangeCode = nullptr;
    QCheckBox* SkipEmpty = nullptr;
    QPushButton* OKBtn = nullptr;     // "&OK"
    QPushButton* CancelBtn = nullptr; // "&Anuluj"
    QTableWidget* StringGridRecodeLines = nullptr;

    // The background of a cell: red (colour 255) for an empty cell of the
    // last column, else none (an invalid colour).
    QColor StringGridRecodeLinesDrawCell(int Row, int Column) const;
};

TDlgRecodeLines& DlgRecodeLines();
void FreeDlgRecodeLines();
