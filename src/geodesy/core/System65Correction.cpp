/*
 * Reads polynomial coefficients from text, keeps one table of them for the whole process and
 * applies them to plane coordinates. Loading parses into a separate table and swaps it in only on
 * success; each correction then looks up the set for its zone and direction, checks that it is
 * complete and evaluates it. Until a table is installed, by InitSystem65Correction or one of the
 * functions it uses, every correction is refused and the coordinates stay as they are.
 */
#include "geodesy/core/System65Correction.h"

#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Owns the table in use; null means no correction. Replacing it frees the old table together with
// every set pointer handed out from it.
std::unique_ptr<System65CorrectionTable>& InstalledTable()
{
    static std::unique_ptr<System65CorrectionTable> table;
    return table;
}

// Our own file is about 100 kB; anything far larger is not one.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// The whole token has to be consumed, so "1.5x" fails. from_chars reads a decimal point whatever
// the locale; it also accepts "inf" and "nan", which the isfinite test turns away.
bool ParseLongDouble(const QByteArray& token, long double& value)
{
    const char* first = token.constData();
    const char* last = first + token.size();
    // from_chars does not take a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    const auto r = std::from_chars(first, last, value);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(value);
}

bool ParseInt(const QByteArray& token, int& value)
{
    const char* first = token.constData();
    const char* last = first + token.size();
    const auto r = std::from_chars(first, last, value);
    return r.ec == std::errc() && r.ptr == last;
}

} // namespace

bool System65CorrectionSet::Complete() const
{
    if (!Defined)
        return false;
    // Walks the triangle i + j <= Degree: for degree 16 that is 17 * 18 / 2 = 153 coefficients in
    // each of A and B. A coefficient given as 0 counts as present, because the flags are tested
    // and not the values.
    for (int i = 0; i <= Degree; ++i)
        for (int j = 0; i + j <= Degree; ++j)
            if (!GivenA[i][j] || !GivenB[i][j])
                return false;
    return true;
}

void EvaluateSystem65Correction(const System65CorrectionSet& Set, double& X, double& Y)
{
    // Degree has to lie between 0 and System65CorrectionMaxDegree, the size of the power arrays;
    // the parser enforces this for sets read from a file.
    const int n = Set.Degree;
    // Both u and v are taken from the input before X or Y is overwritten at the end, as each
    // result depends on both.
    const long double u = ((long double)X - Set.Xc) * Set.K;
    const long double v = ((long double)Y - Set.Yc) * Set.K;
    long double up[System65CorrectionMaxDegree + 1], vp[System65CorrectionMaxDegree + 1];
    up[0] = vp[0] = 1;
    for (int i = 1; i <= n; ++i) {
        up[i] = up[i - 1] * u;
        vp[i] = vp[i - 1] * v;
    }
    // The time goes into loading the extended-precision coefficients, not
    // into the order of the sums.
    long double x = 0, y = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            const long double t = up[i] * vp[j];
            x += Set.A[i][j] * t;
            y += Set.B[i][j] * t;
        }
    X = double(Set.X0 + x);
    Y = double(Set.Y0 + y);
}

// Hands out a partial set as well; completeness is left to the caller. The pointer leads into the
// installed table and is valid only until the next successful load or SetSystem65Correction.
const System65CorrectionSet* System65CorrectionSetOf(int Zone, int Dir)
{
    const auto& table = InstalledTable();
    if (!table || Zone < 1 || Zone > 5 || Dir < 1 || Dir > 2)
        return nullptr;
    const System65CorrectionSet& set = table->Sets[Dir - 1][Zone - 1];
    return set.Defined ? &set : nullptr;
}

bool System65CorrectionAvailable(int Zone, int Dir)
{
    const System65CorrectionSet* set = System65CorrectionSetOf(Zone, Dir);
    return set && set->Complete();
}

bool System65Correction(double& X, double& Y, int Zone, int Dir)
{
    // Completeness is tested on each call, so a table installed through SetSystem65Correction is
    // held to the same rule as one read from a file.
    const System65CorrectionSet* set = System65CorrectionSetOf(Zone, Dir);
    if (!set || !set->Complete())
        return false;
    EvaluateSystem65Correction(*set, X, Y);
    return true;
}

bool ParseSystem65Correction(const QByteArray& Text, System65CorrectionTable& Table, QString* Error)
{
    // Clears whatever the caller's table held, since the checks for repeated sets and coefficients
    // rely on the flags starting out false.
    for (auto& row : Table.Sets)
        for (auto& set : row)
            set = System65CorrectionSet{};
    System65CorrectionSet* current = nullptr;
    const QList<QByteArray> lines = Text.split('\n');
    int lineNo = 0;
    // The message goes in last, so a percent sign quoted from the file is not taken for a
    // placeholder.
    auto fail = [&](const QString& what) {
        if (Error)
            *Error = QStringLiteral("wiersz %1: %2").arg(lineNo).arg(what);
        return false;
    };
    for (const QByteArray& raw : lines) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++lineNo;
        QByteArray line = raw;
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        // simplified() turns tabs and runs of blanks into single spaces and drops a trailing
        // carriage return, so files with Windows line ends parse too. An empty line still yields
        // one empty token, hence the test that follows.
        const QList<QByteArray> t = line.simplified().split(' ');
        if (t.size() == 1 && t[0].isEmpty())
            continue;
        if (t[0] == "set") {
            int dir = 0, zone = 0, degree = -1;
            long double v[5];
            if (t.size() != 9 || !ParseInt(t[1], dir) || !ParseInt(t[2], zone) || !ParseInt(t[3], degree))
                return fail(QStringLiteral("oczekiwano: set kierunek strefa stopień k Xc Yc X0 Y0"));
            if (dir < 1 || dir > 2 || zone < 1 || zone > 5 || degree < 0 || degree > System65CorrectionMaxDegree)
                return fail(QStringLiteral("kierunek, strefa lub stopień poza zakresem"));
            for (int i = 0; i < 5; ++i)
                if (!ParseLongDouble(t[4 + i], v[i]))
                    return fail(QStringLiteral("niepoprawna liczba \"%1\"").arg(QString::fromLatin1(t[4 + i])));
            // "set 2 5 12 ..." opens Sets[1][4], and the A and B lines that follow go there until
            // the next set line.
            current = &Table.Sets[dir - 1][zone - 1];
            if (current->Defined)
                return fail(QStringLiteral("zestaw podany drugi raz"));
            current->Defined = true;
            current->Degree = degree;
            current->K = v[0];
            current->Xc = v[1];
            current->Yc = v[2];
            current->X0 = v[3];
            current->Y0 = v[4];
        } else if (t[0] == "A" || t[0] == "B") {
            int i = -1, j = -1;
            long double value = 0;
            if (!current)
                return fail(QStringLiteral("współczynnik przed wierszem set"));
            if (t.size() != 4 || !ParseInt(t[1], i) || !ParseInt(t[2], j) || !ParseLongDouble(t[3], value))
                return fail(QStringLiteral("oczekiwano: A|B i j wartość"));
            if (i < 0 || j < 0 || i + j > current->Degree)
                return fail(QStringLiteral("wskaźniki poza stopniem zestawu"));
            const bool isA = t[0] == "A";
            bool& given = isA ? current->GivenA[i][j] : current->GivenB[i][j];
            if (given)
                return fail(QStringLiteral("współczynnik podany drugi raz"));
            given = true;
            (isA ? current->A[i][j] : current->B[i][j]) = value;
        } else {
            return fail(QStringLiteral("nieznany wiersz \"%1\"").arg(QString::fromLatin1(t[0])));
        }
    }
    // Missing coefficients are no fault at this point: the set just stays partial, and Complete()
    // later keeps it from being applied.
    return true;
}

bool LoadSystem65Correction(const QString& FileName, QString* Error)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = QStringLiteral("nie można otworzyć pliku %1").arg(FileName);
        return false;
    }
    if (f.size() > MaxFileSize) {
        if (Error)
            *Error = QStringLiteral("plik %1 jest za duży").arg(FileName);
        return false;
    }
    // Asks for one byte more than the limit, so a file that turns out longer than size() reported
    // is still recognised as too large.
    const QByteArray text = f.read(MaxFileSize + 1);
    auto table = std::make_unique<System65CorrectionTable>();
    if (text.size() > MaxFileSize || !ParseSystem65Correction(text, *table, Error))
        return false;
    InstalledTable() = std::move(table);
    return true;
}

void SetSystem65Correction(const System65CorrectionTable* Table)
{
    // The new copy is finished before the old table is freed, so passing the installed table
    // itself also works.
    if (Table)
        InstalledTable() = std::make_unique<System65CorrectionTable>(*Table);
    else
        InstalledTable().reset();
}

QString System65CorrectionFileName()
{
    return QStringLiteral("System65Correction.txt");
}

void InitSystem65Correction()
{
    // Has to come first: a failed load leaves the installed table alone, so without this a damaged
    // file would leave an earlier table in use.
    SetSystem65Correction(nullptr);
    const QString path = AppPaths::FindCaseInsensitive(AppPaths::DataDir(), System65CorrectionFileName());
    if (path.isEmpty())
        return;
    QString error;
    if (!LoadSystem65Correction(path, &error))
        ShowError(QStringLiteral("Błąd w pliku współczynników korekty układu 1965 (%1): %2").arg(path, error));
}
