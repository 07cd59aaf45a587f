#pragma once
// "Wybór przycisku do paletki podręcznej": a chooser of a main-menu
// command, by its menu and its caption, for a custom tool-bar button.
#include <QDialog>

class QAction;
class QComboBox;
class QPushButton;

class TDlgPickMenuItem : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPickMenuItem(QWidget* parent = nullptr);

    QComboBox* FormList = nullptr;
    QComboBox* ButtonList = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Fills ButtonList with the enabled commands of the chosen menu.
    void FormListChange();
    // Shows the dialog modally: the chosen command, nullptr on cancel or
    // when the list is empty.
    QAction* PickButton();
    // The chosen command without showing the dialog.
    QAction* ChosenItem() const;
};
