#pragma once
// What the symbol-table and line-table editors share: a window of fixed
// size above the main window, working beside it, that edits one Paradox
// table record by record with a navigator and bound fields, previews the
// record's drawing, appends every record of another table ("+") and frees
// itself when closed. The catalogues already loaded keep what they read;
// they take the change when they are next loaded.
#include "document/tables/DataSet.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class TDBBinding;
class TDBNavigator;

class TTableEditor : public QWidget {
    Q_OBJECT
public:
    ~TTableEditor() override;

    TDataSet Ms;
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditName = nullptr;
    QLineEdit* EditDesc = nullptr;
    QLabel* Image = nullptr;
    QImage Preview;
    TDBNavigator* DBNavigator = nullptr;
    QToolButton* SpeedButton1 = nullptr;

    // Opens the table file (a shipped read-only table is copied to the
    // user's data folder first); false, with a message, when it cannot.
    bool EditTable(const QString& Name);
    bool NewTable(const QString& Name) { return EditTable(Name); }
    // Shows the current record and redraws the preview.
    void DataSource1DataChange();
    // Redraws the preview from the texts of the fields as they are now.
    void RedrawPreview();
    // Appends the records of a table the user picks.
    void SpeedButton1Click();
    // The same for a chosen file; false with a message when it stopped.
    bool AppendTable(const QString& Path);

protected:
    TTableEditor(const QString& Name, const QString& Caption, QSize PreviewSize, QWidget* parent);
    // Adds the controls of the subclass's own fields, then the common ones.
    void Finish(QWidget* ownFields);
    virtual void DrawPreview(QImage& Image) = 0;

    TDBBinding* binding_ = nullptr;
};
