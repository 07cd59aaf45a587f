#include "geodesy/calc/MeasTables.h"

#include "document/DocumentHooks.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <QFileInfo>

namespace {

using F = ParadoxTable;

const QString kOpenError = QStringLiteral("Błąd podczas otwarcia tabeli !");

} // namespace

QList<ParadoxTable::FieldDef> MasterTableFields()
{
    QList<F::FieldDef> f{{QStringLiteral("ID"), F::Long, 0}, {QStringLiteral("TYPE"), F::Alpha, 3},
                         {QStringLiteral("N1"), F::Alpha, 12}};
    const auto point = [&f](int i, int width) {
        if (width > 0)
            f.append({QStringLiteral("N%1").arg(i), F::Alpha, width});
        for (const char* c : {"X", "Y", "H"})
            f.append({QStringLiteral("%1%2").arg(QLatin1String(c)).arg(i), F::Number, 0});
    };
    point(1, 0);
    for (int i = 2; i <= 4; ++i)
        point(i, 20);
    for (int i = 1; i <= 5; ++i)
        f.append({QStringLiteral("Nr%1").arg(i), F::Alpha, 20});
    for (int i = 1; i <= 5; ++i)
        f.append({QStringLiteral("F%1").arg(i), F::Number, 0});
    f.append({QStringLiteral("TYP1"), F::Short, 0});
    f.append({QStringLiteral("TYP2"), F::Short, 0});
    return f;
}

QList<ParadoxTable::FieldDef> DetailTableFields()
{
    QList<F::FieldDef> f{{QStringLiteral("ID"), F::Long, 0},     {QStringLiteral("NR"), F::Alpha, 20},
                         {QStringLiteral("X"), F::Number, 0},    {QStringLiteral("Y"), F::Number, 0},
                         {QStringLiteral("MASTER"), F::Long, 0}, {QStringLiteral("H"), F::Number, 0},
                         {QStringLiteral("NR1"), F::Alpha, 20},  {QStringLiteral("NR2"), F::Alpha, 20}};
    for (int i = 1; i <= 6; ++i)
        f.append({QStringLiteral("F%1").arg(i), F::Number, 0});
    f.append({QStringLiteral("TYPE"), F::Short, 0});
    return f;
}

QString MasterTableName()
{
    return QStringLiteral("Master.DB");
}

QString DetailTableName()
{
    return QStringLiteral("Detail.DB");
}

bool CreateMeasurementTables(const QString& Folder, QString& Error)
{
    const struct {
        QString name;
        QList<F::FieldDef> fields;
    } tables[] = {{MasterTableName(), MasterTableFields()}, {DetailTableName(), DetailTableFields()}};
    for (const auto& t : tables) {
        ParadoxTable probe;
        if (probe.Open(Folder, t.name))
            continue;
        ParadoxTable table;
        if (!table.Create(Folder, t.name, t.fields)) {
            Error = table.ErrorText();
            return false;
        }
    }
    return true;
}

bool TMeasurementTables::fail(const QString& Why)
{
    error_ = Why;
    return false;
}

bool TMeasurementTables::Open(const QString& Folder)
{
    Close();
    error_.clear();
    for (ParadoxTable* t : {&Ms, &Dt}) {
        const QString name = t == &Ms ? MasterTableName() : DetailTableName();
        if (!t->Open(Folder, name)) {
            error_ = t->ErrorText();
            Close();
            return false;
        }
        // A secondary index beside the table would go stale on our first
        // write, so such a table is not taken for writing.
        if (t->HasSecondaryIndexes()) {
            error_ = QStringLiteral("%1: tabela ma indeks wtórny, którego ten program nie utrzymuje")
                         .arg(QFileInfo(t->FilePath()).fileName());
            Close();
            return false;
        }
    }
    return true;
}

void TMeasurementTables::Close()
{
    // Every change was written when it was made; closing only lets go.
    Ms.Close();
    Dt.Close();
    masterId_ = -1;
}

void TMeasurementTables::CutTexts(const ParadoxTable& Table, ParadoxTable::Values& Values)
{
    for (auto& [name, value] : Values) {
        const int i = Table.FieldIndex(name);
        if (i < 0 || Table.FieldAt(i).type != F::Alpha || value.metaType() != QMetaType::fromType<QString>())
            continue;
        const QString s = value.toString();
        if (s.size() > Table.FieldAt(i).size)
            value = s.left(Table.FieldAt(i).size);
    }
}

int TMeasurementTables::AppendMaster(ParadoxTable::Values Values)
{
    if (!Active()) {
        fail(QStringLiteral("Tabele pomiarów nie są otwarte"));
        return -1;
    }
    const int idField = Ms.FieldIndex(QStringLiteral("ID"));
    if (idField < 0) {
        fail(QStringLiteral("Tabela %1 nie ma pola ID").arg(MasterTableName()));
        return -1;
    }
    int id = 0;
    for (int r = 0; r < Ms.RecordCount(); ++r) {
        const QVariant v = Ms.Value(r, idField);
        if (!v.isNull())
            id = std::max(id, v.toInt());
    }
    ++id;
    CutTexts(Ms, Values);
    Values.prepend({QStringLiteral("ID"), id});
    if (Ms.Append(Values) < 0) {
        fail(Ms.ErrorText());
        return -1;
    }
    masterId_ = id;
    return id;
}

bool TMeasurementTables::AppendDetail(ParadoxTable::Values Values)
{
    if (!Active() || masterId_ < 0)
        return fail(QStringLiteral("Brak zadania w tabeli %1").arg(MasterTableName()));
    CutTexts(Dt, Values);
    Values.append({QStringLiteral("MASTER"), masterId_});
    if (Dt.Append(Values) < 0)
        return fail(Dt.ErrorText());
    return true;
}

TMeasurementTables& MeasTables()
{
    static TMeasurementTables tables;
    return tables;
}

bool OpenMeasurementTables()
{
    const auto& dirHook = DocumentHooks().PointTableDir;
    const QString dir = dirHook ? dirHook() : QString();
    if (dir.isEmpty()) {
        ShowMessage(QStringLiteral("Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela"));
        return false;
    }
    if (!MeasTables().Open(dir)) {
        ShowError(kOpenError + QLatin1Char('\n') + MeasTables().ErrorText());
        return false;
    }
    return true;
}

bool CloseMeasurementTables()
{
    MeasTables().Close();
    return true;
}
