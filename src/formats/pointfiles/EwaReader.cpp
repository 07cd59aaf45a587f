#include "formats/pointfiles/EwaReader.h"

#include "document/io/ExchangeFile.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>

namespace {

// The table stays open for the import and is closed afterwards when the
// import opened it.
class TTableOpen {
public:
    explicit TTableOpen(T_Point_Table& Table)
        : table_(Table)
        , opened_(!Table.Active())
    {
        ok_ = Table.Active() || Table.Open();
    }
    ~TTableOpen()
    {
        if (opened_ && table_.Active())
            table_.Close();
    }
    TTableOpen(const TTableOpen&) = delete;
    TTableOpen& operator=(const TTableOpen&) = delete;
    bool Ok() const { return ok_; }

private:
    T_Point_Table& table_;
    bool opened_;
    bool ok_ = false;
};

// The lines of the file, counted, each without its blanks and tabs. The
// last line, when it has no line end, is where the file was cut: what it
// holds may be a number cut short ("12" of "123"), so it is not read.
class TEwaLines {
public:
    explicit TEwaLines(TTextFile& F) : F_(F) {}
    // False at the end of the file and at the line it was cut in.
    bool Next(QString& Number)
    {
        QString l;
        Number.clear();
        if (cut_ || !F_.ReadLine(l))
            return false;
        ++number_;
        if (LineCutAtEnd(F_, l)) {
            cut_ = true;
            ImportEndedEarly(BrokenOffAt(number_));
            return false;
        }
        Number = StripSpacesAndTabs(l);
        return true;
    }
    long Number() const { return number_; }
    bool Cut() const { return cut_; }

private:
    TTextFile& F_;
    long number_ = 0;
    bool cut_ = false;
};

} // namespace

bool ReadEwaBoundaries(TTextFile& F, T_Point_Table& Table)
{
    TEwaLines lines(F);
    QString l;
    if (!lines.Next(l) || l != QLatin1String("2")) {
        ShowError(QStringLiteral("To nie jest plik obwodnic w formacie EWA: %1").arg(ImportFileName()));
        return false;
    }
    lines.Next(l);
    TUndoStep undo;
    while (lines.Next(l)) {
        const long heading = lines.Number();
        QString number;
        bool more = lines.Next(number);
        auto* line = new T_Line(0, 0, ActiveLayer, ActiveColor, 0, 1.3);
        while (more && number != QLatin1String("0")) {
            if (!LocatePointNumber(Table, number)) {
                ShowError(QStringLiteral("Nie znaleziono punktu %1 z pliku EWA %2 w tabeli punktów %3")
                              .arg(number, QDir::toNativeSeparators(ImportFileName()),
                                   QDir::toNativeSeparators(Table.DatabaseName)));
                // The rest of this boundary, so that the next one starts at
                // its heading.
                QString rest;
                while (lines.Next(rest) && rest != QLatin1String("0")) {
                }
                break;
            }
            const double x = Table.Table().Value(Table.RecNo, QStringLiteral("X")).toDouble();
            const double y = Table.Table().Value(Table.RecNo, QStringLiteral("Y")).toDouble();
            // A table point of no coordinate system is no vertex.
            if (WildPoint(x, y))
                PassOverLine();
            else
                line->AddPoint(x, y);
            more = lines.Next(number);
        }
        if (!more && l.isEmpty() && line->Count() == 0) {
            // A blank line after the last boundary: the end.
            delete line;
            break;
        }
        if (lines.Cut()) {
            // Cut in a boundary: it would pass for a whole one.
            delete line;
            break;
        }
        // A boundary the file ends in before its "0" is kept (files that
        // leave the last "0" out read so), and that it may lack points is
        // said.
        if (!more)
            ShowError(QStringLiteral("Plik EWA %1 kończy się w obwodnicy z linii %2, bez jej zamykającego „0”: "
                                     "obwodnica może być niepełna")
                          .arg(QDir::toNativeSeparators(ImportFileName()))
                          .arg(heading));
        line->SetExtends();
        MapObjects->Add(line);
    }
    if (F.LineTooLong()) {
        ShowError(QStringLiteral("Zbyt długa linia w pliku EWA %1: dalsza część pliku nie została wczytana")
                      .arg(ImportFileName()));
        return false;
    }
    return true;
}

bool ImportEwaBoundaries(const QString& FileName, T_Point_Table& Table)
{
    TTableOpen open(Table);
    if (!open.Ok()) {
        ShowError(QStringLiteral("Najpierw podłącz tabelę punktów z Zentrix"));
        return false;
    }
    return ReadExchangeFile(
        FileName, [&Table](TTextFile& F) { return ReadEwaBoundaries(F, Table); }, TReadResult::Objects);
}
