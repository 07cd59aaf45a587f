#pragma once
// "Warstwy": the layer manager. The list shows working copies of the map's
// layers (item 0 is layer "0" itself), their check marks being the layers'
// visibility; the map's layer list is replaced only when the user applies
// (OK or "&Zastosuj"). Operations on the objects of a layer (delete,
// clear, adjust attributes, sort) show on the map at once; applied, they
// are one undo step, and a cancel takes them back.
#include <QDialog>
#include <QListWidget>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class T_Layer;
class TUndoSession;

// The list: drops of one item on another go to the dialog.
class TLayerListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void(int From, int To)> OnDrop;

protected:
    void dropEvent(QDropEvent* event) override;
};

// "name", " podw.N" when the sub-layer is not 0, " *" when locked.
QString LayerItemText(const T_Layer& Layer);
// The text as an integer; 0 when it is none.
int StrToIntOrZero(const QString& Text);

class TLayerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLayerDlg(QWidget* parent = nullptr);
    ~TLayerDlg() override;

    // Shows the one layer manager modally; true for OK.
    static bool Execute(QWidget* parent = nullptr);

    TLayerListBox* LayerListLb = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* NewLayerBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteLayerBtn = nullptr;
    QPushButton* DupeBtn = nullptr;
    QPushButton* DelAll = nullptr;
    QPushButton* LayerOnBtn = nullptr;
    QPushButton* LayerOffBtn = nullptr;
    QPushButton* ReverseBtn = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SBFirst = nullptr;
    QPushButton* SBLast = nullptr;
    QPushButton* FindSB = nullptr;
    QMenu* PopupMenu = nullptr;
    // The popup's items by caption.
    QAction* Action(const QString& Caption) const;

    unsigned LastActive = 0;

    // The layer of an item (item 0: DefaultLayer), its check mark.
    T_Layer* ItemLayer(int Row) const;
    bool Checked(int Row) const;
    void SetChecked(int Row, bool On);
    int Count() const { return LayerListLb->count(); }
    int Current() const { return LayerListLb->currentRow(); }
    void SetCurrent(int Row);

    void FormShow();
    void FormActivate();
    void FormClose();
    // What the dialog did to the objects since FormShow: kept as one undo
    // step, or taken back with the active layer and the modified flag.
    void KeepObjects();
    void TakeBackObjects();
    // The working copies differ from the map's layers (order, attributes,
    // visibility).
    bool LayersChanged() const;
    // Apply; from OKBtn the dialog closes with OK, from ApplyBtn with the
    // close result.
    void OKBtnClick(bool FromOK = true);
    void NewLayer(const T_Layer* Template);
    void NewLayerBtnClick();
    void EditBtnClick();
    void DupeBtnClick();
    void DeleteLayer();
    void DeleteLayerBtnClick();
    void DelAllClick();
    void LayerOnBtnClick(bool On);
    void ReverseBtnClick();
    void MoveUp();
    void MoveDown();
    void MoveFirst();
    void MoveLast();
    void LayerListLbDragDrop(int From, int To);
    void FindSBClick();
    void SelectAllItems();
    void SelectTickedItems();
    void GroupEdit();
    void AdjustTickedAttributes();
    void UnlockSelected();
    void PrefixSelected();
    void CheckSelected(bool On);
    void Statistics();
    void DeleteEmptyLayers();
    void ClearLayer();
    void ToggleLock();
    void SaveVisibility();
    void ReadVisibility();
    void SortNames();
    void SortObjects();
    void Toggle();
    void LayerListLbClick();
    void LayerListLbDblClick();
    void LayerListLbClickCheck(int Row);
    void SelectLastActive();
    void SetActiveLayer(unsigned nr);
    void HideLayer(unsigned nr, bool AChecked);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QListWidgetItem* AddItem(T_Layer* Layer, bool Checked);
    void RefreshText(int Row);
    void MoveItem(int From, int To);
    void DeleteItemsFromEnd(const std::function<bool(int Row)>& Pick, bool Ask);
    void TickZero();
    unsigned LargestNumber() const;
    void StorePlacement();
    std::vector<std::unique_ptr<T_Layer>> copies_;
    bool filling_ = false;
    QString pattern_ = QStringLiteral("*");
    QString findText_;
    // A click on a check mark shows or hides the layer's objects on the map
    // at once; a close without applying draws the map again as it is.
    bool screenShowsCopies_ = false;
    std::unique_ptr<TUndoSession> session_;
    // Numbers of the layers deleted with their objects since FormShow.
    QSet<unsigned> deleted_;
    unsigned activeAtShow_ = 0;
};

TLayerDlg& LayerDlg();
void FreeLayerDlg();
