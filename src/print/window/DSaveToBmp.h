#pragma once
// The options dialog of map bitmaps "Zapis fragmentu mapy": the colour
// depth and the mirror image, and (when a map fragment is saved, not
// printed) the fragment's size in millimetres, its resolution and paper
// orientation.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDlgSaveToBmp : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSaveToBmp(QWidget* Parent = nullptr);

    QComboBox* PixelFormat = nullptr;
    QCheckBox* LewaMatrycaCB = nullptr;
    QWidget* SizePanel = nullptr;
    QLineEdit* Szer = nullptr;
    QLineEdit* Wys = nullptr;
    QLineEdit* DPI = nullptr;
    QRadioButton* Poziomo = nullptr;
    QRadioButton* Pionowo = nullptr;
    QPushButton* PaperButtons[6] = {}; // A0 to A5
    QCheckBox* ShowCB = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Shows the dialog (the size panel hidden for a print); on OK the
    // choice goes to BitmapPixelFormat, BitmapMirror and BitmapDPI, and
    // without ForPrint the size to HeightMM and WidthMM.
    bool AskBitmapOptions(bool ForPrint, double& HeightMM, double& WidthMM);
    // What OK does.
    void Confirm(bool ForPrint, double& HeightMM, double& WidthMM);
    // A paper button: the long side across with "Poziomo", down with
    // "Pionowo".
    void SetPaperSize(int Short, int Long);
    // The orientation changed: width and height change places.
    void OrientacjaClick();
};
