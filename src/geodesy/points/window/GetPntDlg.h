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
#include "geodesy/points/TablePoints.h"
#include "geodesy/points/window/PointChooserDlg.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;

enum class TGetPntFormType { GetPkt, RefreshPkt };

class TGetPntDlg : public TPointChooserDlg {
    Q_OBJECT
public:
    explicit TGetPntDlg(QWidget* parent = nullptr);

    TGetPntFormType FormType = TGetPntFormType::GetPkt;
    TPointChooser Lists;
    // The table as read on activation, looked up by number.
    TTablePoints Table;
    // The type box's last answer.
    QString LastType = QStringLiteral("1");

    QGroupBox* RefreshBox = nullptr;
    QCheckBox* RefreshFreeCB = nullptr;
    QCheckBox* RefreshSymbolCB = nullptr;
    QCheckBox* RefreshLineCB = nullptr;
    QPushButton* PrzesBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QAction* WyborTypu = nullptr; // "Wybór punktów w.g. typu"

    // What the last OK did.
    int Inserted = 0;
    TRefreshCount Refreshed;

    void FormActivate() override;
    void FormClose();
    void OKBtnClick();
    void PrzesBtnClick();
    // By the table's exact code.
    void KodBtnClick() override;
    void WyborTypuClick();

protected:
    TPointChooser& ChooserLists() override { return Lists; }
    void done(int r) override;
};

TGetPntDlg& GetPntDlg();
void FreeGetPntDlg();
