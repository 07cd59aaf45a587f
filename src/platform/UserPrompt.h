#pragma once
// Every question and message box of the computing code goes through this
// interface: the program installs one that shows real dialogs, tests install
// a scripted one, headless tools one that answers on stderr.
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

class UserPrompt {
public:
    enum class Answer { Yes, No, Cancel };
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
    ScriptedPrompt& ExpectOkCancel(const QString& fragment, bool ok);
    ScriptedPrompt& ExpectOkAbort(const QString& fragment, bool ok);

    void Message(const QString& text, Kind kind) override;
    bool AskYesNo(const QString& text) override;
    Answer AskYesNoCancel(const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFileName(const QString& caption, const QString& filter, const QString& dir) override;
    QString SaveFileName(const QString& caption, const QString& filter, const QString& dir) override;
    bool AskOkCancel(const QString& text) override;
    bool AskOkAbort(const QString& text) override;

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
    enum class Step { Message, YesNo, YesNoCancel, Input, OpenFile, SaveFile, OkCancel, OkAbort };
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
    QStringList shown_;
    QStringList failures_;
    std::deque<FileDialogRequest> fileDialogs_;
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
