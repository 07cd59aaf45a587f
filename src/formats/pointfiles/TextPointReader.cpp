#include "formats/pointfiles/TextPointReader.h"

#include "document/io/ExchangeFile.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "formats/ewmapa/EwmapaFields.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

namespace {

// A number as the runtime's plain conversion reads it: '.' whatever the
// user's separator, an optional sign and exponent, nothing else.
bool ValReal(const QString& Field, double& Value)
{
    for (QChar c : Field)
        if (c.unicode() > 127)
            return false;
    return EwmapaToReal(Field.toLatin1().toStdString(), Value);
}

} // namespace

bool ReadTextPoints(TTextFile& F, const QString& Template)
{
    TUndoStep undo;
    const TCharSet delimiters{'\t', ' ', ',', ';', '|'};
    TTokenizer tokens;
    QString line;
    long counter = 0;
    while (F.ReadLine(line)) {
        ++counter;
        if (line.size() < 2)
            continue;
        QString number, code;
        double x = 0, y = 0, h = 0;
        QString field;
        tokens.Next(line, delimiters, field);
        field = StripSpacesAndTabs(field);
        bool bad = false;
        for (QChar letter : Template) {
            double* target = nullptr;
            switch (letter.unicode()) {
            case 'n': number = field.left(20); break;
            case 'k': code = field.left(20); break;
            case 'x': target = &x; break;
            case 'y': target = &y; break;
            case 'h':
                if (field.isEmpty())
                    h = 0;
                else
                    target = &h;
                break;
            default: break;
            }
            if (target && !ValReal(field, *target)) {
                if (!Prompt().AskOkAbort(QStringLiteral("Linia %1 Błędny format liczby [%2]").arg(counter).arg(field)))
                    return false;
                bad = true;
                break;
            }
            tokens.Next(QString(), delimiters, field);
        }
        if (!bad)
            MapObjects->Add(new T_Free_Point(number, x, y, h, code, ActiveLayer, ActiveColor));
    }
    if (F.LineTooLong()) {
        ShowError(QStringLiteral("Zbyt długa linia w pliku: dalsza część pliku nie została wczytana"));
        return false;
    }
    return true;
}

bool ImportTextPoints(const QString& FileName, const QString& Template)
{
    return ReadExchangeFile(FileName, [&Template](TTextFile& F) { return ReadTextPoints(F, Template); });
}
