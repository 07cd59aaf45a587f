/*
 * Carries the command-line verbs from arguments to exit code: 2 from the usage, 1 for a failure
 * already reported on standard error, 0 for success. An import or export verb takes IN and OUT
 * first, lets TRecodeChoice move its table options out of the list, and rejects what is left over
 * before any map or table is loaded. Both verbs work on the one open map and the shared recoding
 * tables, so the tables are loaded before the exchange runs. Output written here goes through
 * AtomicFile, where only a successful Commit counts as written.
 */
#include "Common.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/io/ExchangeFile.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/render/View.h"
#include "formats/recode/RecodeTable.h"
#include "platform/AtomicFile.h"

#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <optional>
#include <utility>

bool WriteMap(const QString& path)
{
    AtomicFile file(path);
    if (!file.Open()) {
        std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(path), qPrintable(file.ErrorString()));
        return false;
    }
    // Set before WriteMapSections runs; the variable is shared and keeps this value afterwards.
    MapWriteVersion = MapFileVersion;
    bool ok = false;
    {
        // The inner block destroys F before Commit, so nothing still holds the device then. Flush
        // counts towards ok, since buffered text may fail only at that point.
        TTextFile F(file.Device(), 1 << 18);
        ok = WriteMapSections(F, 1, 1, 1) && F.Flush();
    }
    // A failed write short-circuits here and never reaches Commit.
    if (!ok || !file.Commit()) {
        file.Discard();
        const QString why = file.ErrorString().isEmpty() ? QStringLiteral("the map could not be written whole")
                                                         : file.ErrorString();
        std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
        return false;
    }
    return true;
}

bool WritePicture(const QImage& image, const QString& path, const char* format)
{
    AtomicFile file(path);
    // Doubles as the result: it stays empty only when the picture was written and committed.
    QString why;
    if (!file.Open()) {
        why = file.ErrorString();
    } else {
        QImageWriter writer(file.Device(), format);
        if (!writer.write(image)) {
            // Read before Discard; the file's own error, if it has one, then replaces the
            // writer's.
            why = writer.errorString();
            file.Discard();
            if (!file.ErrorString().isEmpty())
                why = file.ErrorString();
        } else if (!file.Commit()) {
            why = file.ErrorString();
        }
    }
    if (why.isEmpty())
        return true;
    std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
    return false;
}

QString Full(double v)
{
    // 17 significant digits bring the same double back when read: 0.1 becomes 0.10000000000000001.
    return QString::asprintf("%.17g", v);
}

bool ParseNumbers(const QString& text, QChar sep, std::vector<double>& values, std::size_t count)
{
    // Empty parts are kept, so "1,,3" has three parts and then fails on the empty one. A wrong
    // count leaves values untouched; a bad number leaves it partly filled, so use it only after
    // true.
    const QStringList parts = text.split(sep);
    if (std::size_t(parts.size()) != count)
        return false;
    values.clear();
    for (const QString& p : parts) {
        bool ok = false;
        values.push_back(p.toDouble(&ok));
        if (!ok)
            return false;
    }
    return true;
}

bool TakeOption(QStringList& args, const char* name, QString& value)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    // Indexes 0 and 1 are IN and OUT, and -1 means not given. All of these return true with value
    // unchanged, so the caller's default holds.
    if (at < 2)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

QString AnswerPrompt::say(const QString& text, const QString& fallback)
{
    QString answer = fallback;
    // An empty fallback marks a plain message, which must not use up an answer. Answers are
    // compared in lower case: " Yes" counts as yes, while "yes" to an OK question is not "ok" and
    // so declines.
    if (!fallback.isEmpty() && !answers_.isEmpty())
        answer = answers_.takeFirst().trimmed().toLower();
    std::fprintf(stderr, "%s%s\n", text.toLocal8Bit().constData(),
                 answer.isEmpty() ? "" : qPrintable(QStringLiteral(" [") + answer + QLatin1Char(']')));
    return answer;
}

namespace {

struct TRecodeOption {
    const char* Name;
    unsigned Bit;
    TRecodeTable& (*Table)();
};
// The row order must match TRecodeChoice::Files, as Take and Load use one index for both. A new
// row also needs a larger Files and both loop bounds raised.
constexpr TRecodeOption RecodeOptionTable[] = {
    {"--sym", RecodeSym, &SymbolList},
    {"--lin", RecodeLin, &LineList},
    {"--layer", RecodeLayer, &LayerList},
};

} // namespace

void TRecodeChoice::Take(QStringList& args, unsigned allowed)
{
    QStringList rest;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        bool taken = false;
        for (int i = 0; i < 3; ++i) {
            const TRecodeOption& o = RecodeOptionTable[i];
            // With allowed 5 (sym and layer), "--sym a --lin b" puts a in Files[0] and leaves
            // "--lin b" in args. An option without a value stays too, so the verbs answer it with
            // the usage.
            if ((allowed & o.Bit) && option == QLatin1String(o.Name) && !args.isEmpty()) {
                Files[i].append(args.takeFirst());
                taken = true;
            }
        }
        if (!taken)
            rest.append(option);
    }
    args = rest;
}

bool TRecodeChoice::Load() const
{
    // Cleared even when no file was given, so recoding from an earlier load does not carry over.
    // Several files for one table load in the order given, up to the first failure.
    ClearTables();
    for (int i = 0; i < 3; ++i) {
        for (const QString& file : Files[i]) {
            QString error;
            if (!LoadRecodeTable(RecodeOptionTable[i].Table(), file, &error)) {
                std::fprintf(stderr, "tvdtool: %s: %s\n", qPrintable(file), qPrintable(error));
                return false;
            }
        }
    }
    return true;
}

int ImportVerb(QStringList args, bool (*Import)(const QString&), TImportOptions options)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    TRecodeChoice tables;
    tables.Take(args, options.Tables);
    QString into;
    QStringList answers;
    // Takes whole pairs, the last of a repeated option winning. A single leftover, or any option
    // when IntoAndAnswers is off, falls through to the check below.
    while (options.IntoAndAnswers && args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        if (option == QLatin1String("--into"))
            into = value;
        else if (option == QLatin1String("--answers"))
            answers = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            return Usage();
    }
    if (!args.isEmpty())
        return Usage();
    if (!into.isEmpty() && !LoadMapFile(into))
        return 1;
    if (!tables.Load())
        return 1;
    // Verbs without --answers keep the tool's plain prompt (questions
    // answered No and Cancel).
    std::optional<AnswerPrompt> prompt;
    // Declared after prompt so that it is destroyed first, while the prompt it was given still
    // exists.
    std::optional<ScopedPrompt> scope;
    if (options.IntoAndAnswers) {
        prompt.emplace(answers);
        scope.emplace(*prompt);
    }
    if (!Import(in))
        return 1;
    // The written window shows the drawing, so that render shows it too.
    if (MapObjects->Count() > 0)
        MapViewport->SetAllObjects(false);
    return WriteMap(out) ? 0 : 1;
}

int ExportVerb(QStringList args, bool (*Export)(const QString& Out, QString* Error), unsigned allowed)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    TRecodeChoice tables;
    tables.Take(args, allowed);
    if (!args.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    if (!tables.Load())
        return 1;
    // What the window's hint panel would say (an export of nothing, what an
    // export left out) goes to standard error.
    TDocumentHooks& hooks = DocumentHooks();
    // Swapped only for the export; the old handler is put back before the result is looked at, so
    // every return below leaves it restored.
    const auto hint = std::exchange(hooks.HintPanelText, [](const QString& text) {
        if (!text.isEmpty())
            std::fprintf(stderr, "tvdtool: %s\n", text.toLocal8Bit().constData());
    });
    QString error;
    const bool written = Export(out, &error);
    hooks.HintPanelText = hint;
    if (!written) {
        if (IsNothingToWriteText(error))
            return 1; // already said
        if (error.isEmpty())
            std::fprintf(stderr, "tvdtool: cannot write %s\n", qPrintable(out));
        else
            std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(out), qPrintable(error));
        return 1;
    }
    return 0;
}
