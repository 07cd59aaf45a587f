#pragma once
// "Punkty": the home of the connected Zentrix point table. It shows the
// table in a grid (number, X, Y, height, code), connects and disconnects
// tables, copies table points onto the map and starts Zentrix on the table.
// The connection itself is the main window's point table and outlives the
// dialog; showing the dialog opens the table, closing it closes the table.
#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class T_Point_Table;
enum class TGetPntFormType;

// The grid's columns over the records of the table: NR, X, Y, H ("0.00")
// and CODE ("Kod"); an edit is posted at once (NRNUM follows NR).
class TPointTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TPointTableModel(T_Point_Table& Table, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The grid detached from the table while a command walks it, and
    // attached again.
    void Detach();
    void Attach();

private:
    T_Point_Table& table_;
    bool attached_ = true;
};

class TPointsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPointsDlg(QWidget* parent = nullptr);

    QTableView* PointsDBG = nullptr;
    TPointTableModel* DataSource = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* NaMapeBtn = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* WszystkieBtn = nullptr;
    QPushButton* PojedynczeBtn = nullptr;
    QToolButton* ZentrixBtn = nullptr;
    QToolButton* NewTableSB = nullptr;
    QPushButton* OKBtn = nullptr;
    QLabel* HintLabel = nullptr;

    void FormActivate();
    void FormClose();
    void OpenBtnClick();
    // "Punkty na mapę..." and "Odśwież XY...": the table-point chooser in
    // its two modes.
    void NaMapeBtnClick();
    void UpdateBtnClick();
    void WszystkieBtnClick();
    void PojedynczeBtnClick();
    void ZentrixBtnClick();
    void NewTableSBClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    // Opens the table when it is not; false after the message.
    bool OpenTable();
    void ChooseTablePoints(TGetPntFormType Type);
    void SetCaption(const QString& Dir);
    QString lastNumber_;
};

// The main window's table dialog; it needs the main window.
TPointsDlg& PointsDlg();
void FreePointsDlg();
// Ctrl+E: the window over the connected point table. With none connected
// the folder is asked first, and a choice cancelled (or a table that does
// not open) shows no window, there being nothing for it to show.
void ShowPointsDlg();
