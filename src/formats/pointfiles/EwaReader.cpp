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

// A line of the file without its blanks and tabs; empty past the end.
bool NextNumber(TTextFile& F, QString& Number)
{
    QString l;
    const bool there = F.ReadLine(l);
    Number = StripSpacesAndTabs(l);
    return there;
}

} // namespace

bool ReadEwaBoundaries(TTextFile& F, T_Point_Table& Table)
{
    QString l;
    if (!F.ReadLine(l) || StripSpacesAndTabs(l) != QLatin1String("2")) {
        ShowError(QStringLiteral("To nie jest plik obwodnic w formacie EWA: %1").arg(ImportFileName()));
        return false;
    }
    F.ReadLine(l);
    TUndoStep undo;
    while (F.ReadLine(l)) {
        QString number;
        NextNumber(F, number);
        auto* line = new T_Line(0, 0, ActiveLayer, ActiveColor, 0, 1.3);
        while (number != QLatin1String("0")) {
            if (!LocatePointNumber(Table, number)) {
                ShowError(QStringLiteral("Nie znaleziono punktu %1 z pliku EWA %2 w tabeli punktów %3")
                              .arg(number, QDir::toNativeSeparators(ImportFileName()),
                                   QDir::toNativeSeparators(Table.DatabaseName)));
                // The rest of this boundary, so that the next one starts at
                // its heading.
                QString rest;
                while (NextNumber(F, rest) && rest != QLatin1String("0")) {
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
            NextNumber(F, number);
        }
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
