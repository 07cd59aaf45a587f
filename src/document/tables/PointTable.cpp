#include "document/tables/PointTable.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <cmath>

namespace {

const QString kNr = QStringLiteral("NR");
const QString kNrNum = QStringLiteral("NRNUM");

// The number's leading value goes with it into every posted record.
void SetNrNum(ParadoxTable::Values& Values)
{
    for (const auto& v : Values) {
        if (v.first.compare(kNr, Qt::CaseInsensitive) == 0) {
            for (auto& w : Values) {
                if (w.first.compare(kNrNum, Qt::CaseInsensitive) == 0) {
                    w.second = LeadingNumber(v.second.toString());
                    return;
                }
            }
            Values.append({kNrNum, LeadingNumber(v.second.toString())});
            return;
        }
    }
}

double FieldReal(const ParadoxTable& t, int rec, const QString& field)
{
    const QVariant v = t.Value(rec, field);
    return v.isNull() ? 0.0 : v.toDouble();
}

// "%0.2f" in the user's decimal separator.
QString Fixed2(double v)
{
    QString s = QString::asprintf("%0.2f", v);
    return s.replace(QLatin1Char('.'), GetDecimalSeparator());
}

bool Agree(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

} // namespace

bool T_Point_Table::Open()
{
    error_.clear();
    RecNo = -1;
    if (DatabaseName.isEmpty()) {
        table_.Close();
        error_ = QStringLiteral("Nie wybrano katalogu tabeli punktów");
        return false;
    }
    if (!table_.Open(DatabaseName, TableName()))
        return false;
    RecNo = table_.RecordCount() > 0 ? 0 : -1;
    return true;
}

void T_Point_Table::Close()
{
    table_.Close();
    RecNo = -1;
}

int T_Point_Table::Append(ParadoxTable::Values Values)
{
    SetNrNum(Values);
    const int rec = table_.Append(Values);
    if (rec >= 0)
        RecNo = rec;
    return rec;
}

int T_Point_Table::Update(int Record, ParadoxTable::Values Values)
{
    SetNrNum(Values);
    const int rec = table_.Update(Record, Values);
    if (rec >= 0)
        RecNo = rec;
    return rec;
}

bool IsNoHeight(double H)
{
    return H == 0 || H == -999999;
}

bool StorePointInTable(T_Point_Table& Tb, const QString& Number0, const QString& Code, double X,
                       double Y, double H)
{
    if (!Tb.Active() && !Tb.Open())
        return false;
    ParadoxTable& t = Tb.Table();
    const QString Number = StripSpacesAndTabs(Number0);
    const int rec = t.Locate(QStringList{kNrNum, kNr}, QVariantList{LeadingNumber(Number), Number});
    if (rec >= 0) {
        const double sx = FieldReal(t, rec, QStringLiteral("X"));
        const double sy = FieldReal(t, rec, QStringLiteral("Y"));
        const double sh = FieldReal(t, rec, QStringLiteral("H"));
        if (Agree(sx, X) && Agree(sy, Y)) {
            if (!Code.isEmpty() && Tb.Update(rec, {{QStringLiteral("CODE"), Code}}) < 0)
                return false;
            if (IsNoHeight(H) || Agree(sh, H))
                return true;
        }
        const QString question = QStringLiteral("Punkt ") + Number + QStringLiteral(" już istnieje, zamienić?")
                                 + QStringLiteral(" (dX=") + Fixed2(sx - X) + QStringLiteral(" dY=")
                                 + Fixed2(sy - Y) + QStringLiteral(" dH=") + Fixed2(sh - H)
                                 + QLatin1Char(')');
        if (!Prompt().AskYesNo(question))
            return true;
    }
    // The record as a new one would be: fields left out stay blank.
    const QString code = StripSpacesAndTabs(Code);
    ParadoxTable::Values values{{kNr, Number}, {QStringLiteral("X"), X}, {QStringLiteral("Y"), Y}};
    values.append({QStringLiteral("H"), IsNoHeight(H) ? QVariant() : QVariant(H)});
    values.append({QStringLiteral("CODE"), code.isEmpty() ? QVariant() : QVariant(code)});
    if (rec >= 0) {
        // Replaced in place: the old point stays whole when the write fails.
        if (t.FieldIndex(QStringLiteral("TYPE")) >= 0)
            values.append({QStringLiteral("TYPE"), QVariant()});
        return Tb.Update(rec, values) >= 0;
    }
    return Tb.Append(values) >= 0;
}

bool LocatePointNumber(T_Point_Table& Tb, const QString& Number)
{
    if (!Tb.Active())
        return false;
    const int rec = Tb.Table().Locate(kNr, Number);
    if (rec < 0)
        return false;
    Tb.RecNo = rec;
    return true;
}

namespace {

bool FreePointNear(const T_Free_Point& P, double X, double Y)
{
    return std::fabs(P.X - X) <= 0.01 && std::fabs(P.Y - Y) <= 0.01;
}

} // namespace

T_Free_Point* FreePointAt(double X, double Y)
{
    if (!MapObjects)
        return nullptr;
    T_Free_Point* found = nullptr;
    for (T_Node* node : *MapObjects) {
        auto* p = dynamic_cast<T_Free_Point*>(node);
        if (!p || !FreePointNear(*p, X, Y))
            continue;
        if (p->Showed())
            return p;
        found = p;
    }
    return found;
}

void FreePointNumberAt(QString& Number, double X, double Y)
{
    Number.clear();
    if (!MapObjects)
        return;
    for (T_Node* node : *MapObjects) {
        auto* p = dynamic_cast<T_Free_Point*>(node);
        if (!p || !FreePointNear(*p, X, Y))
            continue;
        Number = p->Number;
        if (p->Showed() && !Number.isEmpty())
            return;
    }
}
