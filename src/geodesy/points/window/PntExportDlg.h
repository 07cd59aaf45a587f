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
#include "geodesy/points/window/PointChooserDlg.h"

#include <vector>

class QPushButton;

class TPntExportDlg : public TPointChooserDlg {
    Q_OBJECT
public:
    explicit TPntExportDlg(QWidget* parent = nullptr);

    TPointChooser Chooser;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The chosen points in order, each checked against the map.
    std::vector<T_Free_Point*> ChosenPoints() const { return Chooser.Chosen(); }

    void FormActivate() override;
    void ZaznBtnClick();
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

protected:
    TPointChooser& ChooserLists() override { return Chooser; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int dragRow_ = -1;
};

// The program's instance, created on first use.
TPntExportDlg& PntExportDlg();
// Frees it (the main window at its end).
void FreePntExportDlg();
