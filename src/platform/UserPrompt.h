#pragma once
// Every question and message box of the computing code goes through this
// interface: the program installs one that shows real dialogs, tests install
// a scripted one, headless tools one that answers on stderr.
#include "platform/Color.h"
#include "platform/Font.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Printing: what the system print dialog offers and what the user chose in
// it. Page numbers are those the dialog shows.
struct TPrintRequest {
    bool PageNumbers = false; // a page range may be chosen
    bool Selection = false;   // the selection may be chosen
    int MinPage = 1, MaxPage = 1;
    enum class Range { All, Selection, Pages } PrintRange = Range::All;
    int FromPage = 1, ToPage = 1;
    int Copies = 1;
};

class UserPrompt {
public:
    enum class Answer { Yes, No, Cancel, Abort };
    enum class Kind { Info, Warning, Error };

    virtual ~UserPrompt() = default;
    // A modal message box with an OK button.
    virtual void Message(const QString& text, Kind kind = Kind::Info) = 0;
    // Yes/No box; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // Yes/No/Cancel box.
    virtual Answer AskYesNoCancel(const QString& text) = 0;
    // An input box; false when cancelled. value holds the proposal on entry.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& filter, const QString& dir) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& filter, const QString& dir) = 0;
    // OK/Cancel and OK/Abort boxes (the DXF import's errors); true for OK.
    virtual bool AskOkCancel(const QString& text) = 0;
    virtual bool AskOkAbort(const QString& text) = 0;
    // Colour, folder and font choosers; false when cancelled. Each value
    // holds the proposal on entry and the choice on true.
    virtual bool ChooseColor(TColor& color) = 0;
    virtual bool ChooseFolder(const QString& caption, QString& dir) = 0;
    virtual bool ChooseFont(TFont& font) = 0;

    // File dialogs with a choice of filters and the options of the main
    // window's import and export dialogs.
    struct FileDialogRequest {
        QString caption;
        QStringList filters; // each "Text (*.x *.y)"
        int filterIndex = 1; // 1-based; the chosen filter on return
        QString dir;
        QString fileName; // proposed
    };
    // An empty result means cancelled. The save dialog does not ask before
    // overwriting: its caller asks, through this interface. By default they
    // fall back to OpenFileName and SaveFileName with every filter offered.
    virtual QString OpenFileDialog(FileDialogRequest& request);
    virtual QString SaveFileDialog(FileDialogRequest& request);
    // Printing: the system print dialog (false: cancelled), the printer
    // set-up dialog (false: cancelled) and the printer's own properties,
    // whose changes are not kept. Without a printer they cancel.
    virtual bool PrintDialog(TPrintRequest&) { return false; }
    virtual bool PrinterSetupDialog() { return false; }
    virtual void PrinterProperties() {}

    // Topology checks: a Yes/No/Abort question (Yes, No or Abort). By
    // default an Yes/No/Cancel box whose Cancel stands for Abort.
    virtual Answer AskYesNoAbort(const QString& text);
};

// The installed prompt. Before any is installed, a headless prompt answers:
// it writes messages to stderr and answers No, Cancel and empty.
UserPrompt& Prompt();
// Installs p (not owned; nullptr restores the headless prompt).
void SetPrompt(UserPrompt* p);

// Shorthands used all over the program.
inline void ShowMessage(const QString& text) { Prompt().Message(text); }
inline void ShowError(const QString& text) { Prompt().Message(text, UserPrompt::Kind::Error); }

class HeadlessPrompt : public UserPrompt {
public:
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
};

// Answers from a script, in order. A question that the script did not
// expect, or whose text does not contain the expected fragment, is recorded
// in Failures() and answered No/Cancel/empty; tests assert Failures() is
// empty and that the script was used up.
class ScriptedPrompt : public UserPrompt {
public:
    ScriptedPrompt& ExpectMessage(const QString& fragment);
    ScriptedPrompt& ExpectYesNo(const QString& fragment, bool yes);
    ScriptedPrompt& ExpectYesNoCancel(const QString& fragment, Answer answer);
    ScriptedPrompt& ExpectInput(const QString& fragment, const QString& value, bool ok = true);
    ScriptedPrompt& ExpectOpenFile(const QString& fileName);
    ScriptedPrompt& ExpectSaveFile(const QString& fileName);
    // Printing: Edit changes what the program offers (may be empty); ok
    // false cancels.
    ScriptedPrompt& ExpectPrintDialog(bool ok, std::function<void(TPrintRequest&)> Edit = {});
    ScriptedPrompt& ExpectPrinterSetup(bool ok);
    ScriptedPrompt& ExpectPrinterProperties();
    ScriptedPrompt& ExpectOkCancel(const QString& fragment, bool ok);
    ScriptedPrompt& ExpectOkAbort(const QString& fragment, bool ok);
    // Choosers: ok false plays Cancel.
    ScriptedPrompt& ExpectColor(TColor color, bool ok = true);
    ScriptedPrompt& ExpectFolder(const QString& dir, bool ok = true);
    ScriptedPrompt& ExpectFont(const TFont& font, bool ok = true);
    // Topology checks: answer is Yes, No or Abort.
    ScriptedPrompt& ExpectYesNoAbort(const QString& fragment, Answer answer);
    Answer AskYesNoAbort(const QString& text) override;

    void Message(const QString& text, Kind kind) override;
    bool AskYesNo(const QString& text) override;
    Answer AskYesNoCancel(const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFileName(const QString& caption, const QString& filter, const QString& dir) override;
    QString SaveFileName(const QString& caption, const QString& filter, const QString& dir) override;
    bool PrintDialog(TPrintRequest& Request) override;
    bool PrinterSetupDialog() override;
    void PrinterProperties() override;
    // What the print dialog was offered, each time.
    const std::vector<TPrintRequest>& PrintRequests() const { return printRequests_; }
    bool AskOkCancel(const QString& text) override;
    bool AskOkAbort(const QString& text) override;
    bool ChooseColor(TColor& color) override;
    bool ChooseFolder(const QString& caption, QString& dir) override;
    bool ChooseFont(TFont& font) override;

    // File dialogs with filters: answered by ExpectOpenFile/ExpectSaveFile;
    // ChooseFilter makes the step just added pick that filter (1-based).
    // Every request is kept for the test to check.
    ScriptedPrompt& ChooseFilter(int filterIndex);
    QString OpenFileDialog(FileDialogRequest& request) override;
    QString SaveFileDialog(FileDialogRequest& request) override;
    const std::deque<FileDialogRequest>& FileDialogs() const { return fileDialogs_; }

    // Every text shown, in order.
    const QStringList& Shown() const { return shown_; }
    const QStringList& Failures() const { return failures_; }
    bool Done() const { return steps_.empty(); }

private:
    enum class Step { Message, YesNo, YesNoCancel, Input, OpenFile, SaveFile, Print, PrinterSetup, PrinterProperties, OkCancel, OkAbort, Color, Folder, Font, YesNoAbort };
    struct Expected {
        Step step;
        QString fragment;
        Answer answer = Answer::No;
        QString value;
        bool ok = true;
        int filterIndex = 0; // 0: the filter stays
    };
    bool take(Step step, const QString& text, Expected& out);

    std::deque<Expected> steps_;
    // The fonts of the expected font choices, in order.
    std::deque<TFont> fonts_;
    QStringList shown_;
    QStringList failures_;
    std::deque<FileDialogRequest> fileDialogs_;
    std::vector<TPrintRequest> printRequests_;
    std::deque<std::function<void(TPrintRequest&)>> printAnswers_;
};

// Installs a prompt for the lifetime of the scope and restores the previous.
class ScopedPrompt {
public:
    explicit ScopedPrompt(UserPrompt& p);
    ~ScopedPrompt();
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;

private:
    UserPrompt* previous_;
};
