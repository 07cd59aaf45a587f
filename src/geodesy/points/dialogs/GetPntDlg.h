#pragma once
// "Pobranie punktów z bazy": chooses points of the connected Zentrix table
// and either puts them on the map as free points (GetPkt) or moves the
// map's free points, symbols and line vertices of the same numbers to the
// table's coordinates (RefreshPkt). The table is opened and read on every
// showing and closed on closing; the lists are built anew each time, the
// remembered answers of the selection boxes stay.
//
// Use: set FormType, ShowModal(GetPntDlg()); OK has done the work when the
// result is Accepted (the opener redraws the map).
#include "geodesy/points/PointChooser.h"
#include "geodesy/points/TablePoints.h"

#include <QDialog>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;
class TPointListModel;

enum class TGetPntFormType { GetPkt, RefreshPkt };

class TGetPntDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGetPntDlg(QWidget* parent = nullptr);

    TGetPntFormType FormType = TGetPntFormType::GetPkt;
    TPointChooser Lists;
    // The table as read on activation, looked up by number.
    TTablePoints Table;
    // The type box's last answer.
    QString LastType = QStringLiteral("1");

    QLabel* SrcLabel = nullptr;
    QLabel* DstLabel = nullptr;
    QListView* SrcList = nullptr;
    QListView* DstList = nullptr;
    QGroupBox* RefreshBox = nullptr;
    QCheckBox* RefreshFreeCB = nullptr;
    QCheckBox* RefreshSymbolCB = nullptr;
    QCheckBox* RefreshLineCB = nullptr;
    QToolButton* IncludeBtn = nullptr;
    QToolButton* IncAllBtn = nullptr;
    QToolButton* ExcludeBtn = nullptr;
    QToolButton* ExAllBtn = nullptr;
    QToolButton* PrzedzialBtn = nullptr;
    QToolButton* WzorzecBtn = nullptr;
    QToolButton* KodBtn = nullptr;
    QToolButton* SpeedButton1 = nullptr; // sorts SrcList
    QToolButton* SpeedButton2 = nullptr; // sorts DstList
    QPushButton* PrzesBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* ZapisWyboru = nullptr;
    QAction* OdczytWyboru = nullptr;
    QAction* WyborTypu = nullptr; // "Wybór punktów w.g. typu"

    // What the last OK did.
    int Inserted = 0;
    TRefreshCount Refreshed;

    void FormActivate();
    void FormClose();
    void OKBtnClick();
    void PrzesBtnClick();
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void PrzedzialBtnClick();
    void WzorzecBtnClick();
    void KodBtnClick();
    void WyborTypuClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ZapisWyboruClick();
    void OdczytWyboruClick();

    TPointListModel* SrcModel() const { return srcModel_; }
    TPointListModel* DstModel() const { return dstModel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListsChanged(QListView* Left, int FirstRow);
    std::vector<int> SelectedRows(QListView* List) const;

    TPointListModel* srcModel_ = nullptr;
    TPointListModel* dstModel_ = nullptr;
};

TGetPntDlg& GetPntDlg();
void FreeGetPntDlg();
