/*
 * Routes questions and messages to whichever prompt is installed, through one file-local pointer
 * that falls back to a headless prompt when null. The headless prompt refuses or cancels what it
 * is asked. The scripted prompt works from a queue: the Expect methods append steps, and a
 * question goes through take, which compares it with the front step and consumes that step on a
 * match. Fonts and print answers wait in queues of their own, which must advance together with the
 * main one.
 */
#include "platform/UserPrompt.h"

#include <cstdio>

namespace {
HeadlessPrompt g_headless;
UserPrompt* g_prompt = nullptr;

void toStderr(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
} // namespace

UserPrompt& Prompt()
{
    return g_prompt ? *g_prompt : g_headless;
}

void SetPrompt(UserPrompt* p)
{
    g_prompt = p;
}

// The initialiser reads g_prompt before the body overwrites it. Nested scopes must end in reverse
// order: if the outer ended first, the inner would afterwards put the outer's prompt back.
ScopedPrompt::ScopedPrompt(UserPrompt& p) : previous_(g_prompt)
{
    g_prompt = &p;
}

ScopedPrompt::~ScopedPrompt()
{
    g_prompt = previous_;
}

// Joins the filters with Qt's separator, so "A (*.a)" and "B (*.b)" become "A (*.a);;B (*.b)". The
// fallback leaves request.filterIndex as it was and does not pass fileName on.
QString UserPrompt::OpenFileDialog(FileDialogRequest& request)
{
    return OpenFileName(request.caption, request.filters.join(QStringLiteral(";;")), request.dir);
}

QString UserPrompt::SaveFileDialog(FileDialogRequest& request)
{
    return SaveFileName(request.caption, request.filters.join(QStringLiteral(";;")), request.dir);
}

void HeadlessPrompt::Message(const QString& text, Kind)
{
    toStderr(text);
}

bool HeadlessPrompt::AskYesNo(const QString& text)
{
    toStderr(text + QStringLiteral(" [Nie]"));
    return false;
}

UserPrompt::Answer HeadlessPrompt::AskYesNoCancel(const QString& text)
{
    toStderr(text + QStringLiteral(" [Anuluj]"));
    return Answer::Cancel;
}

bool HeadlessPrompt::InputQuery(const QString&, const QString& prompt, QString&)
{
    toStderr(prompt + QStringLiteral(" [Anuluj]"));
    return false;
}

QString HeadlessPrompt::OpenFileName(const QString&, const QString&, const QString&)
{
    return QString();
}

QString HeadlessPrompt::SaveFileName(const QString&, const QString&, const QString&)
{
    return QString();
}

bool HeadlessPrompt::AskOkCancel(const QString& text)
{
    toStderr(text + QStringLiteral(" [Anuluj]"));
    return false;
}

bool HeadlessPrompt::AskOkAbort(const QString& text)
{
    toStderr(text + QStringLiteral(" [Przerwij]"));
    return false;
}

// Only ok decides the result here, since AskOkCancel does not look at answer; the Yes/No steps
// work the other way round and keep ok true.
ScriptedPrompt& ScriptedPrompt::ExpectOkCancel(const QString& fragment, bool ok)
{
    steps_.push_back(Expected{Step::OkCancel, fragment, ok ? Answer::Yes : Answer::No, QString(), ok});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectOkAbort(const QString& fragment, bool ok)
{
    steps_.push_back(Expected{Step::OkAbort, fragment, ok ? Answer::Yes : Answer::No, QString(), ok});
    return *this;
}

bool ScriptedPrompt::AskOkCancel(const QString& text)
{
    Expected e;
    return take(Step::OkCancel, text, e) && e.ok;
}

bool ScriptedPrompt::AskOkAbort(const QString& text)
{
    Expected e;
    return take(Step::OkAbort, text, e) && e.ok;
}

ScriptedPrompt& ScriptedPrompt::ExpectMessage(const QString& fragment)
{
    steps_.push_back(Expected{Step::Message, fragment, Answer::No, QString(), true});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectYesNo(const QString& fragment, bool yes)
{
    steps_.push_back(Expected{Step::YesNo, fragment, yes ? Answer::Yes : Answer::No, QString(), true});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectYesNoCancel(const QString& fragment, Answer answer)
{
    steps_.push_back(Expected{Step::YesNoCancel, fragment, answer, QString(), true});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectInput(const QString& fragment, const QString& value, bool ok)
{
    steps_.push_back(Expected{Step::Input, fragment, Answer::No, value, ok});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectOpenFile(const QString& fileName)
{
    steps_.push_back(Expected{Step::OpenFile, QString(), Answer::No, fileName, true});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectSaveFile(const QString& fileName)
{
    steps_.push_back(Expected{Step::SaveFile, QString(), Answer::No, fileName, true});
    return *this;
}

// Matches one question against the front step and consumes it only when both kind and fragment
// fit. On a mismatch the step stays in front and out is untouched: with a YesNo step "Save"
// queued, a stray message is recorded as a failure, and a following "Save changes?" question still
// gets its answer. Callers must read out only after true.
bool ScriptedPrompt::take(Step step, const QString& text, Expected& out)
{
    shown_ << text;
    if (steps_.empty()) {
        failures_ << QStringLiteral("unexpected: ") + text;
        return false;
    }
    Expected e = steps_.front();
    if (e.step != step || !text.contains(e.fragment)) {
        failures_ << QStringLiteral("expected '%1', got: %2").arg(e.fragment, text);
        return false;
    }
    steps_.pop_front();
    out = e;
    return true;
}

void ScriptedPrompt::Message(const QString& text, Kind)
{
    Expected e;
    take(Step::Message, text, e);
}

bool ScriptedPrompt::AskYesNo(const QString& text)
{
    Expected e;
    return take(Step::YesNo, text, e) && e.answer == Answer::Yes;
}

UserPrompt::Answer ScriptedPrompt::AskYesNoCancel(const QString& text)
{
    Expected e;
    return take(Step::YesNoCancel, text, e) ? e.answer : Answer::Cancel;
}

bool ScriptedPrompt::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    Expected e;
    // Caption and prompt are joined so that a fragment may come from either. On a cancelled or
    // failed step, value keeps the caller's proposal.
    if (!take(Step::Input, caption + QLatin1Char('\n') + prompt, e) || !e.ok)
        return false;
    value = e.value;
    return true;
}

QString ScriptedPrompt::OpenFileName(const QString& caption, const QString&, const QString&)
{
    Expected e;
    return take(Step::OpenFile, caption, e) ? e.value : QString();
}

QString ScriptedPrompt::SaveFileName(const QString& caption, const QString&, const QString&)
{
    Expected e;
    return take(Step::SaveFile, caption, e) ? e.value : QString();
}

// Colour, folder and font choosers.
bool HeadlessPrompt::ChooseColor(TColor&)
{
    return false;
}

bool HeadlessPrompt::ChooseFolder(const QString&, QString&)
{
    return false;
}

bool HeadlessPrompt::ChooseFont(TFont&)
{
    return false;
}

ScriptedPrompt& ScriptedPrompt::ExpectColor(TColor color, bool ok)
{
    steps_.push_back(Expected{Step::Color, QString(), Answer::No, QString::number(color), ok});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectFolder(const QString& dir, bool ok)
{
    steps_.push_back(Expected{Step::Folder, QString(), Answer::No, dir, ok});
    return *this;
}

// The font goes into its own queue, one entry for each Font step, cancelled ones included;
// ChooseFont relies on that pairing.
ScriptedPrompt& ScriptedPrompt::ExpectFont(const TFont& font, bool ok)
{
    steps_.push_back(Expected{Step::Font, QString(), Answer::No, QString(), ok});
    fonts_.push_back(font);
    return *this;
}

bool ScriptedPrompt::ChooseColor(TColor& color)
{
    Expected e;
    if (!take(Step::Color, QStringLiteral("(kolor)"), e) || !e.ok)
        return false;
    color = TColor(e.value.toUInt());
    return true;
}

bool ScriptedPrompt::ChooseFolder(const QString& caption, QString& dir)
{
    Expected e;
    if (!take(Step::Folder, caption, e) || !e.ok)
        return false;
    dir = e.value;
    return true;
}

bool ScriptedPrompt::ChooseFont(TFont& font)
{
    Expected e;
    if (!take(Step::Font, QStringLiteral("(czcionka)"), e))
        return false;
    // Taken off before ok is looked at: a cancelled choice has a font queued too, and leaving it
    // there would hand it to the next chooser.
    const TFont chosen = fonts_.front();
    fonts_.pop_front();
    if (!e.ok)
        return false;
    font = chosen;
    return true;
}

// Must directly follow the ExpectOpenFile or ExpectSaveFile it belongs to, since it changes the
// last queued step; with an empty queue it does nothing.
ScriptedPrompt& ScriptedPrompt::ChooseFilter(int filterIndex)
{
    if (!steps_.empty())
        steps_.back().filterIndex = filterIndex;
    return *this;
}

QString ScriptedPrompt::OpenFileDialog(FileDialogRequest& request)
{
    // Copied before the answer is applied, so the kept request shows the caller's filterIndex, not
    // the scripted one.
    fileDialogs_.push_back(request);
    Expected e;
    if (!take(Step::OpenFile, request.caption, e))
        return QString();
    if (e.filterIndex > 0)
        request.filterIndex = e.filterIndex;
    return e.value;
}

QString ScriptedPrompt::SaveFileDialog(FileDialogRequest& request)
{
    fileDialogs_.push_back(request);
    Expected e;
    if (!take(Step::SaveFile, request.caption, e))
        return QString();
    if (e.filterIndex > 0)
        request.filterIndex = e.filterIndex;
    return e.value;
}

// Printing dialogs.
ScriptedPrompt& ScriptedPrompt::ExpectPrintDialog(bool ok, std::function<void(TPrintRequest&)> Edit)
{
    steps_.push_back(Expected{Step::Print, QStringLiteral("print dialog"), Answer::No, QString(), ok});
    printAnswers_.push_back(std::move(Edit));
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectPrinterSetup(bool ok)
{
    steps_.push_back(Expected{Step::PrinterSetup, QStringLiteral("printer setup"), Answer::No, QString(), ok});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectPrinterProperties()
{
    steps_.push_back(Expected{Step::PrinterProperties, QStringLiteral("printer properties"), Answer::No, QString(), true});
    return *this;
}

bool ScriptedPrompt::PrintDialog(TPrintRequest& Request)
{
    // The offer is saved as it came in, before the scripted edit, and even when no step matches.
    printRequests_.push_back(Request);
    Expected e;
    if (!take(Step::Print, QStringLiteral("print dialog"), e))
        return false;
    // Answers are queued beside the steps, in the same order.
    std::function<void(TPrintRequest&)> answer;
    // Popped before the ok test, so a cancelled dialog uses up its own entry and later dialogs
    // keep theirs.
    if (!printAnswers_.empty()) {
        answer = std::move(printAnswers_.front());
        printAnswers_.pop_front();
    }
    if (!e.ok)
        return false;
    // An empty function, the default in ExpectPrintDialog, accepts the request unchanged; calling
    // it would throw std::bad_function_call.
    if (answer)
        answer(Request);
    return true;
}

bool ScriptedPrompt::PrinterSetupDialog()
{
    Expected e;
    return take(Step::PrinterSetup, QStringLiteral("printer setup"), e) && e.ok;
}

void ScriptedPrompt::PrinterProperties()
{
    Expected e;
    take(Step::PrinterProperties, QStringLiteral("printer properties"), e);
}

// Topology checks: the Yes/No/Abort question.
UserPrompt::Answer UserPrompt::AskYesNoAbort(const QString& text)
{
    // The call is virtual, so a subclass that supplies only AskYesNoCancel can answer this
    // question too; the headless prompt's Cancel comes out as Abort.
    const Answer a = AskYesNoCancel(text);
    return a == Answer::Cancel ? Answer::Abort : a;
}

ScriptedPrompt& ScriptedPrompt::ExpectYesNoAbort(const QString& fragment, Answer answer)
{
    steps_.push_back(Expected{Step::YesNoAbort, fragment, answer, QString(), true});
    return *this;
}

// Overrides the default so that the question is matched as YesNoAbort; through AskYesNoCancel it
// would look for a YesNoCancel step and fail.
UserPrompt::Answer ScriptedPrompt::AskYesNoAbort(const QString& text)
{
    Expected e;
    return take(Step::YesNoAbort, text, e) ? e.answer : Answer::Abort;
}
