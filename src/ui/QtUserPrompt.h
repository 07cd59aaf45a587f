#pragma once
// The program's prompt: real modal dialogs with Polish button texts.
#include "platform/UserPrompt.h"

class QFileDialog;
class QTranslator;
class QWidget;

// The application title, "TTVDView": the title of every message box.
QString ApplicationTitle();

// Loads the toolkit's own Polish texts (qtbase_pl.qm of the system's Qt
// translations) and makes Polish the default locale, so that the file,
// colour, font and print dialogs speak Polish. Called at start before any
// dialog. The translator belongs to the application; nullptr when the
// translation is not installed.
QTranslator* InstallToolkitTranslation();

class QtUserPrompt : public UserPrompt {
public:
    explicit QtUserPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const QString& text, Kind kind) override;
    bool AskYesNo(const QString& text) override;
    Answer AskYesNoCancel(const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFileName(const QString& caption, const QString& filter, const QString& dir) override;
    QString SaveFileName(const QString& caption, const QString& filter, const QString& dir) override;
    bool AskOkCancel(const QString& text) override;
    bool AskOkAbort(const QString& text) override;
    bool ChooseColor(TColor& color) override;
    bool ChooseFolder(const QString& caption, QString& dir) override;
    bool ChooseFont(TFont& font) override;
    // Topology checks: Tak, Nie, Przerwij.
    Answer AskYesNoAbort(const QString& text) override;
    QString OpenFileDialog(FileDialogRequest& request) override;
    QString SaveFileDialog(FileDialogRequest& request) override;
    // Printing: the toolkit's print and page set-up dialogs on the
    // program's printer.
    bool PrintDialog(TPrintRequest& Request) override;
    bool PrinterSetupDialog() override;
    void PrinterProperties() override;

private:
    QString fileDialog(FileDialogRequest& request, bool save);
    // The file or folder chosen in the prepared dialog; empty on cancel.
    static QString runFileDialog(QFileDialog& dlg);

    QWidget* parent_;
};
