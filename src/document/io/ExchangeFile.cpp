#include "document/io/ExchangeFile.h"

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

bool ReadExchangeFile(const QString& FileName, const std::function<bool(TTextFile&)>& Read)
{
    DotSeparatorScope dot;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(FileName, file.errorString()));
        return false;
    }
    TTextFile F(&file);
    return Read(F);
}
