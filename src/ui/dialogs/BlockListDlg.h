#pragma once
// "Lista bloków": the map's blocks listed by name, renamed, deleted,
// recoloured and re-widthed. The dialog is made anew at every use; when it
// closes, every symbol is linked to the block that now bears its code and
// the map is redrawn.
#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class QToolButton;
class T_Block;

class TBlockListDlg : public QDialog {
public:
    explicit TBlockListDlg(QWidget* parent = nullptr);

    // Called after the dialog closed (the main window redraws the map).
    std::function<void()> Redraw;

    QListWidget* List;
    QPushButton* OKBtn;
    QPushButton* Button1;     // "&Edytuj"
    QPushButton* Button2;     // "&Skasuj"
    QPushButton* SetColorBtn; // "&Nadaj kolor"
    QPushButton* Button4;     // "&Nadaj grubość"
    QPushButton* Button3;     // "&Sortuj"
    QToolButton* LayerOnBtn;
    QToolButton* LayerOffBtn;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void SetColorBtnClick();
    void Button4Click();
    void Button3Click();
    void LayerOnBtnClick();
    void LayerOffBtnClick();

    T_Block* BlockOf(int Row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void SelectMatching(bool Select, const QString& Caption, const QString& Prompt);
};

// Shows the dialog modally; Redraw runs after it closed.
void ShowBlockList(QWidget* Parent, std::function<void()> Redraw);
