/*
 * Writes one parcel as a Master record followed by a Detail record per vertex, and stores the
 * numbered vertices in the point table. The tables are opened first, a number already present is
 * put to the user, and the writing stops at the first failure. The ways out after both tables are
 * open go through one closing step, which leaves the point table open if it was open before.
 */
#include "geodesy/parcels/ParcelTransfer.h"

#include "document/DocumentHooks.h"
#include "document/io/Format.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Utils.h"
#include "geodesy/calc/MeasTables.h"
#include "platform/UserPrompt.h"

namespace {

const QString OpenError = QStringLiteral("Błąd podczas otwarcia tabeli !");

// A Master record of a parcel with that number, compared as the field
// holds it.
bool ParcelRecordExists(const ParadoxTable& Ms, const QString& Number)
{
    const int type = Ms.FieldIndex(QStringLiteral("TYPE")), n1 = Ms.FieldIndex(QStringLiteral("N1"));
    if (type < 0 || n1 < 0)
        return false;
    // The field holds only its own size: with a size of 8, a number of 10 characters is stored as
    // its first 8 and would never equal the full text.
    const QString stored = Number.left(Ms.FieldAt(n1).size);
    for (int r = 0; r < Ms.RecordCount(); ++r)
        if (Ms.Value(r, type).toString() == QLatin1String("PL1") && Ms.Value(r, n1).toString() == stored)
            return true;
    return false;
}

} // namespace

bool TransferParcel(const T_Line& Line, const QString& NrDz, bool PointHeights)
{
    if (!OpenMeasurementTables())
        return false;
    T_Point_Table* points = HookPointTable();
    const bool wasOpen = points && points->Active();
    // Open is tried only on a table that exists and is closed.
    if (!points || (!wasOpen && !points->Open())) {
        ShowError(OpenError + (points ? QLatin1Char('\n') + points->ErrorText() : QString()));
        CloseMeasurementTables();
        return false;
    }
    const auto close = [&] {
        CloseMeasurementTables();
        if (!wasOpen)
            points->Close();
    };
    TMeasurementTables& t = MeasTables();
    const QString number = StripSpacesAndTabs(NrDz);
    // A parcel without a number is written without the search or the question.
    if (!number.isEmpty() && ParcelRecordExists(t.Ms, number)
        && !AskYesNo(QStringLiteral("Działka o numerze ") + number
                     + QStringLiteral(" już istnieje, czy dopisać ją pomimo to?"))) {
        close();
        return false;
    }
    bool ok = t.AppendMaster({{QStringLiteral("N1"), number}, {QStringLiteral("TYPE"), QStringLiteral("PL1")}}) >= 0;
    for (int i = 0; ok && i < Line.Count(); ++i) {
        const T_Real_Point v = Line.GetPoint(i);
        // These stay empty and 0 when no point lies at the vertex; its Detail record is still
        // written, but nothing goes to the point table.
        QString nr;
        double h = 0;
        if (PointHeights) {
            if (const T_Free_Point* fp = FreePointAt(v.X, v.Y)) {
                nr = fp->Number;
                h = fp->Height;
            }
        } else {
            FreePointNumberAt(nr, v.X, v.Y);
        }
        ok = t.AppendDetail({{QStringLiteral("NR"), nr}, {QStringLiteral("X"), v.X}, {QStringLiteral("Y"), v.Y}});
        if (ok && !nr.isEmpty())
            ok = StorePointInTable(*points, nr, QString(), v.X, v.Y, h);
    }
    // The messages are read before the tables close; the point table's text is used when the
    // measurement tables have none.
    if (!ok)
        ShowError(QStringLiteral("Błąd podczas zapisu danych do pliku !") + QLatin1Char('\n')
                  + (t.ErrorText().isEmpty() ? points->ErrorText() : t.ErrorText()));
    close();
    return ok;
}
