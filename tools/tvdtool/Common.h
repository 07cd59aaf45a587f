#pragma once
// What the verbs of tvdtool share: the usage, writing the open map, number
// lists of the command line, and the options and prompts of the exchange
// verbs.
#include "platform/UserPrompt.h"

class QImage;

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <vector>

// Prints the usage (from the verb table) on standard error; returns 2.
int Usage();

// Writes the open map without the backups and settings entry of a save.
// Says on standard error why it failed.
bool WriteMap(const QString& path);

// Writes the picture in Format ("PNG") through the atomic writer: the old
// file stays when it cannot be written whole. Says on standard error why
// it failed.
bool WritePicture(const QImage& image, const QString& path, const char* format);

// Lines on standard output (UTF-8), one by one: the dump of a large map is
// never held whole.
struct DumpOut {
    DumpOut& operator<<(const QString& line)
    {
        QByteArray bytes = line.toUtf8();
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        return *this;
    }
    DumpOut& operator<<(const QStringList& lines)
    {
        for (const QString& line : lines)
            *this << line;
        return *this;
    }
};

// %.17g: every bit of a double.
QString Full(double v);

// "a,b,c" with Sep into exactly Count numbers.
bool ParseNumbers(const QString& text, QChar sep, std::vector<double>& values, std::size_t count);

// Takes "--name VALUE" out of args (after IN and OUT); false when the value
// is missing.
bool TakeOption(QStringList& args, const char* name, QString& value);

// Messages go to standard error; questions take the next answer given on
// the command line, then OK and No.
class AnswerPrompt : public HeadlessPrompt {
public:
    explicit AnswerPrompt(QStringList answers) : answers_(std::move(answers)) {}
    void Message(const QString& text, Kind) override { say(text, QString()); }
    bool AskYesNo(const QString& text) override { return say(text, QStringLiteral("no")) == QLatin1String("yes"); }
    bool AskOkCancel(const QString& text) override { return say(text, QStringLiteral("ok")) == QLatin1String("ok"); }
    bool AskOkAbort(const QString& text) override { return say(text, QStringLiteral("ok")) == QLatin1String("ok"); }

private:
    QString say(const QString& text, const QString& fallback);
    QStringList answers_;
};

// The recoding tables an exchange verb takes: --sym, --lin and --layer.
enum TRecodeOptions : unsigned { RecodeSym = 1, RecodeLin = 2, RecodeLayer = 4, RecodeAll = 7, RecodeNone = 0 };

// What an import verb takes besides IN OUT: the recoding tables allowed,
// and whether --into MAP and --answers LIST are.
struct TImportOptions {
    unsigned Tables = RecodeAll;
    bool IntoAndAnswers = true;
};

// IN OUT.tvd [options]: IN imported into an empty map (or into --into MAP),
// written as a map whose window shows all its objects.
int ImportVerb(QStringList args, bool (*Import)(const QString&), TImportOptions options = {});

// IN.tvd OUT [--sym|--lin|--layer T.tkd]: the map read and exported.
int ExportVerb(QStringList args, bool (*Export)(const QString& Out, QString* Error), unsigned tables = RecodeAll);

// The recoding-table options allowed: Take moves them out of args (options
// it does not know stay there); Load loads them after the tables are
// cleared, false with a message on standard error when a table does not
// load.
struct TRecodeChoice {
    QStringList Files[3]; // sym, lin, layer
    void Take(QStringList& args, unsigned allowed);
    bool Load() const;
};
