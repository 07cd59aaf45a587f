#pragma once
// "Punkt swobodny": the one dialog through which the calculations and the
// free-point tool propose a new free point. One instance is kept for the
// whole run, so its fields remember the last point between uses.
#include "document/Tobjlist.h"
#include "geodesy/points/window/PointForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

// The point's fields (NumberEd, XEd, YEd, HeightEd, CodeEd) come from
// TPointForm.
class TFreeDlg : public QDialog, public TPointForm {
    Q_OBJECT
public:
    explicit TFreeDlg(QWidget* parent = nullptr);

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QCheckBox* ToZentrixCB = nullptr;
    QCheckBox* NoCommitCB = nullptr;
    QGroupBox* ColorBox = nullptr;
    QComboBox* ColorCb = nullptr;
    QMenu* PopupMenu = nullptr;

    // The last use ended with the Cancel button (the frame's close button
    // leaves it as it was).
    bool CancelPressed = false;

    // The number every caller proposes before showing the dialog: the next
    // one after an accepted point, the same one after a Cancel.
    void ProposeNumber();
    // Shows the dialog modally; true for OK (the three numbers then read).
    bool Execute();
    // The fields as AddFreePoint takes them; the numbers as the user's
    // format reads them (0 for what does not read, which OK never lets by).
    TFreeDlgFields Fields() const;

    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();
    // Separators typed the other way become the user's own; every other
    // character but digits and '-' goes.
    void XEdChange(QLineEdit* Edit);
    // Number, X, Y, height and code from the clipboard's text.
    void WstawNrXYHzeschowka1Click();
    // The same from any text (the clipboard's, in the handler above).
    void PasteNrXYH(const QString& Text);

protected:
    void showEvent(QShowEvent* event) override;
    // Esc plays the Cancel button, as the button of that role does.
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The program's instance, created on first use.
TFreeDlg& FreeDlg();
// Frees it (the main window at its end).
void FreeFreeDlg();
