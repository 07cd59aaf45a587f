#pragma once
// "Wybór punktów": the point chooser. It lists the free points of the map
// and builds the ordered list of chosen points that the text export, the
// export to the point table, the point deletion, the terrain model and the
// cross-sections work on. One instance lives for the whole run, so the
// chosen list and the remembered answers persist between uses; every
// showing matches the list against the map again.
//
// Use: ShowModal(PntExportDlg()) == QDialog::Accepted, then
// PntExportDlg().ChosenPoints() in the chosen order.
#include "geodesy/points/PointChooser.h"

#include <QAbstractListModel>
#include <QDialog>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

// A list box over one list of the chooser: shows the numbers, and is told
// when the list changes under it.
class TPointListModel : public QAbstractListModel {
    Q_OBJECT
public:
    TPointListModel(TPointEntries& Entries, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TPointEntries& entries_;
};

class TPntExportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPntExportDlg(QWidget* parent = nullptr);

    TPointChooser Chooser;

    QLabel* SrcLabel = nullptr;
    QLabel* DstLabel = nullptr;
    QListView* SrcList = nullptr;
    QListView* DstList = nullptr;
    QToolButton* IncludeBtn = nullptr;
    QToolButton* IncAllBtn = nullptr;
    QToolButton* ExcludeBtn = nullptr;
    QToolButton* ExAllBtn = nullptr;
    QToolButton* PrzedzialBtn = nullptr;
    QToolButton* WzorzecBtn = nullptr;
    QToolButton* KodBtn = nullptr;
    QToolButton* ZaznBtn = nullptr;
    QToolButton* SpeedButton1 = nullptr; // sorts SrcList
    QToolButton* SpeedButton2 = nullptr; // sorts DstList
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* ZapisWyboru = nullptr;  // "Zapis wyboru do pliku"
    QAction* OdczytWyboru = nullptr; // "Odczyt wyboru z pliku"

    // The chosen points in order, each checked against the map.
    std::vector<T_Free_Point*> ChosenPoints() const { return Chooser.Chosen(); }

    // Refills the lists from the map (done on every showing).
    void FormActivate();
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void PrzedzialBtnClick();
    void WzorzecBtnClick();
    void KodBtnClick();
    void ZaznBtnClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ZapisWyboruClick();
    void OdczytWyboruClick();
    // Drag within the chosen list.
    void MoveChosen(int From, int To);

    // What the commands do with the chosen points after OK.
    // The layout dialog, the file dialog and the text export.
    void ExportPoints();
    // Into the point table of the main window.
    void ExportZentrix();
    // Off the map as one undo step; the chosen list empties.
    void DelPoints();
    void SelectPoints();
    // Asks a text and places it at every chosen point.
    void AddText();

    // The two models, for whoever needs to select rows (tests, the keys).
    TPointListModel* SrcModel() const { return srcModel_; }
    TPointListModel* DstModel() const { return dstModel_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Both lists shown anew; the arrows follow the lists, and the list the
    // entries left (Left) gets the focus with the row at FirstRow (or its
    // last one) selected.
    void ListsChanged(QListView* Left, int FirstRow);
    std::vector<int> SelectedRows(QListView* List) const;

    TPointListModel* srcModel_ = nullptr;
    TPointListModel* dstModel_ = nullptr;
    int dragRow_ = -1;
};

// The program's instance, created on first use.
TPntExportDlg& PntExportDlg();
// Frees it (the main window at its end).
void FreePntExportDlg();
