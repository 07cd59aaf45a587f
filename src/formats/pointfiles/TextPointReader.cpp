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

#include <algorithm>
#include <cmath>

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

// A point keeps no height this large: T_Free_Point takes it for the
// no-height mark of point sources and stores 0.
constexpr double UnstorableHeight = 1e15;

} // namespace

bool ReadTextPoints(TTextFile& F, const QString& Template)
{
    TUndoStep undo;
    const TCharSet delimiters{'\t', ' ', ',', ';', '|'};
    TTokenizer tokens;
    QString line;
    long counter = 0;
    // Until a line has made a point, a line whose number does not convert
    // is passed over without a question: a file that is no point list (or
    // its heading) asks nothing, and the count is told at the end.
    long points = 0;
    while (F.ReadLine(line)) {
        ++counter;
        // The last line without its line end is where the file was cut:
        // any number of it may be cut short (7500 of 7500123.45).
        if (LineCutAtEnd(F, line)) {
            ImportEndedEarly(BrokenOffAt(counter));
            break;
        }
        if (line.size() < 2)
            continue;
        // A TAB separates fields; any other control character marks a line
        // of no text file of points.
        if (std::any_of(line.cbegin(), line.cend(),
                        [](QChar c) { return c != QLatin1Char('\t') && IsControlCharacter(c); })) {
            PassOverLine(counter);
            continue;
        }
        QString number, code;
        double x = 0, y = 0, h = 0;
        QString field;
        tokens.Next(line, delimiters, field);
        field = StripSpacesAndTabs(field);
        bool bad = false, asked = false;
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
                // Not finite: passed over as a point of no coordinate system.
                const bool wild = NonFiniteNumber(field.toLatin1().toStdString());
                if (!wild && points > 0
                    && !Prompt().AskOkAbort(QStringLiteral("Linia %1 Błędny format liczby [%2]").arg(counter).arg(field)))
                    return false;
                asked = !wild && points > 0;
                bad = true;
                break;
            }
            tokens.Next(QString(), delimiters, field);
        }
        if (bad || WildPoint(x, y) || !std::isfinite(h) || std::fabs(h) >= UnstorableHeight) {
            // The user was told of the line already when asked.
            if (!asked)
                PassOverLine(counter);
        } else {
            MapObjects->Add(new T_Free_Point(number, x, y, h, code, ActiveLayer, ActiveColor));
            ++points;
        }
    }
    if (F.LineTooLong()) {
        ShowError(QStringLiteral("Zbyt długa linia w pliku %1: dalsza część pliku nie została wczytana")
                      .arg(ImportFileName()));
        return false;
    }
    return true;
}

bool ImportTextPoints(const QString& FileName, const QString& Template)
{
    return ReadExchangeFile(
        FileName, [&Template](TTextFile& F) { return ReadTextPoints(F, Template); }, TReadResult::Objects);
}
