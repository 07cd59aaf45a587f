#pragma once
// The two-list point chooser the point dialogs share: the source list, the
// chosen list, the arrows between them, the selection boxes, the sorting
// buttons and the popup that saves and reads a choice. A dialog derives
// from it, keeps its own TPointChooser and builds the pieces in its own
// order (the order is the Tab order).
#include "geodesy/points/PointChooser.h"

#include <QAbstractListModel>
#include <QDialog>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QListView;
class QMenu;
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

class TPointChooserDlg : public QDialog {
    Q_OBJECT
public:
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
    QToolButton* ZaznBtn = nullptr; // only where the dialog has one
    QToolButton* SpeedButton1 = nullptr; // sorts SrcList
    QToolButton* SpeedButton2 = nullptr; // sorts DstList
    QMenu* PopupMenu = nullptr;
    QAction* ZapisWyboru = nullptr;  // "Zapis wyboru do pliku"
    QAction* OdczytWyboru = nullptr; // "Odczyt wyboru z pliku"

    // Refills the lists (done on every showing).
    virtual void FormActivate() = 0;
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void PrzedzialBtnClick();
    void WzorzecBtnClick();
    // By the points' codes, a pattern with * allowed.
    virtual void KodBtnClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ZapisWyboruClick();
    void OdczytWyboruClick();

    // The two models, for whoever needs to select rows (tests, the keys).
    TPointListModel* SrcModel() const { return srcModel_; }
    TPointListModel* DstModel() const { return dstModel_; }

protected:
    // RangeInSourceOrder: the range box takes the points in the source
    // list's order rather than by number.
    TPointChooserDlg(QWidget* parent, bool RangeInSourceOrder);

    // A small named tool button, hint as its tool tip.
    static QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint);

    // The dialog's own lists.
    virtual TPointChooser& ChooserLists() = 0;

    // The models, the captions and the two list boxes.
    void MakeLists(const QString& SrcCaption, const QString& DstCaption);
    // The arrows, the selection boxes (ZaznBtn when WithMarked) and the
    // sorting buttons.
    void MakeButtons(bool WithMarked);
    // The popup with its two entries; a dialog may add more after them.
    void MakePopupMenu();
    // The lists with the buttons between them and the sorting buttons below.
    QGridLayout* MakeGrid();
    // The shared buttons, entries and double clicks to their handlers
    // (ZaznBtn is the dialog's own).
    void ConnectChooser();

    void showEvent(QShowEvent* event) override;
    // The popup over the list boxes whose viewports the dialog watches.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Both lists shown anew; the arrows follow the lists, and the list the
    // entries left (Left) gets the focus with the row at FirstRow (or its
    // last one) selected.
    void ListsChanged(QListView* Left, int FirstRow);
    std::vector<int> SelectedRows(QListView* List) const;

private:
    TPointListModel* srcModel_ = nullptr;
    TPointListModel* dstModel_ = nullptr;
    bool rangeInSourceOrder_ = false;
};
