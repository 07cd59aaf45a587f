#include "document/io/ExchangeFile.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/io/TextFile.h"
#include "platform/AtomicFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <exception>

bool WriteExchangeFile(const QString& FileName, const QString& Format, const std::function<void(TTextFile&)>& Write,
                       QString* Error)
{
    DotSeparatorScope dot;
    AtomicFile out(FileName);
    bool ok = out.Open();
    if (ok) {
        try {
            TTextFile F(out.Device(), 1 << 18);
            Write(F);
            ok = F.Flush() && !F.Failed();
        } catch (const std::exception&) {
            ok = false;
        }
        ok = ok && out.Commit();
    }
    if (ok)
        return true;
    out.Discard();
    const QString why = out.ErrorString();
    if (Error)
        *Error = why;
    ShowError(QStringLiteral("Nie można zapisać pliku %1 %2%3")
                  .arg(Format, QDir::toNativeSeparators(FileName),
                       why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    return false;
}

bool ReadExchangeFile(const QString& FileName, const std::function<bool(TTextFile&)>& Read, TReadResult Result)
{
    DotSeparatorScope dot;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(FileName, file.errorString()));
        return false;
    }
    const int before = MapObjects ? MapObjects->Count() : 0;
    TLineEndReader lines(&file);
    TTextFile F(&lines);
    if (!Read(F))
        return false;
    return Result == TReadResult::AnyContent || ReadSomething(FileName, before);
}

bool NothingRead(const QString& FileName)
{
    ShowError(QStringLiteral("W pliku %1 nie ma niczego, co można wczytać").arg(QDir::toNativeSeparators(FileName)));
    return false;
}

bool ReadSomething(const QString& FileName, int CountBefore)
{
    if (MapObjects && MapObjects->Count() > CountBefore)
        return true;
    return NothingRead(FileName);
}

TLineEndReader::TLineEndReader(QIODevice* Source) : source_(Source)
{
    // Unbuffered: the text reader asks for large pieces itself.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool TLineEndReader::Restart()
{
    return source_->seek(0);
}

qint64 TLineEndReader::readData(char* data, qint64 maxlen)
{
    const qint64 got = source_->read(data, maxlen);
    if (got < 0) {
        setErrorString(source_->errorString());
        return -1;
    }
    for (qint64 i = 0; i < got; ++i) {
        if (data[i] != '\r')
            continue;
        char next = 0;
        // The byte after a CR at the end of the piece is looked at, not
        // taken: it is the next piece's first.
        const bool lineFeed = i + 1 < got ? data[i + 1] == '\n' : source_->peek(&next, 1) == 1 && next == '\n';
        if (!lineFeed)
            data[i] = '\n';
    }
    return got;
}
