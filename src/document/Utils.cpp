#include "document/Utils.h"

#include "document/io/Format.h"
#include "platform/AppPaths.h"
#include "platform/Cp1250.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QScreen>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <cmath>
#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- TCharSet

TCharSet::TCharSet(const char* latin1)
{
    for (const char* p = latin1; p && *p; ++p)
        bits_.set(static_cast<unsigned char>(*p));
}

TCharSet::TCharSet(const QString& chars)
{
    for (QChar c : chars)
        Add(c);
}

TCharSet::TCharSet(std::initializer_list<char> chars)
{
    for (char c : chars)
        bits_.set(static_cast<unsigned char>(c));
}

TCharSet& TCharSet::Add(QChar c)
{
    if (c.unicode() < 256)
        bits_.set(c.unicode());
    return *this;
}

TCharSet& TCharSet::Remove(QChar c)
{
    if (c.unicode() < 256)
        bits_.reset(c.unicode());
    return *this;
}

// -------------------------------------------------------------- tokenizer

namespace {

void DropLeadingSpaces(QString& s)
{
    qsizetype n = 0;
    while (n < s.size() && s[n] == QLatin1Char(' '))
        ++n;
    if (n)
        s.remove(0, n);
}

TTokenizer& ProgramTokenizer()
{
    static TTokenizer tokenizer;
    return tokenizer;
}

} // namespace

void TTokenizer::Clear()
{
    buffer_.clear();
    delimiter_ = QChar();
}

void TTokenizer::Next(const QString& Text, const TCharSet& Delimiters, QString& Token)
{
    if (Text.isEmpty() && Delimiters.Empty()) {
        Token = delimiter_.isNull() ? QString() : QString(delimiter_);
        return;
    }
    delimiter_ = QChar();
    Token.clear();
    if (!Text.isEmpty())
        buffer_ = Text;
    const bool spaceDelimits = Delimiters.Contains(QLatin1Char(' '));
    if (spaceDelimits)
        DropLeadingSpaces(buffer_);
    if (buffer_.isEmpty())
        return;

    qsizetype p = 0;
    while (p < buffer_.size() && !Delimiters.Contains(buffer_[p]))
        ++p;
    if (p == buffer_.size()) {
        // No delimiter: the whole rest is the token.
        Token = buffer_;
        buffer_.clear();
        return;
    }
    Token = buffer_.left(p);
    delimiter_ = buffer_[p];
    buffer_.remove(0, p + 1);
    if (delimiter_ == QLatin1Char(' ')) {
        // "a , b": the blanks around a second delimiter belong to the first.
        DropLeadingSpaces(buffer_);
        if (!buffer_.isEmpty() && Delimiters.Contains(buffer_[0]))
            buffer_.remove(0, 1);
    }
}

void NextToken(const QString& Text, const TCharSet& Delimiters, QString& Token)
{
    ProgramTokenizer().Next(Text, Delimiters, Token);
}

// ------------------------------------------------------------ small texts

QString ExeDirectory()
{
    QString dir = AppPaths::ProgramDir();
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

QString TrimLeadingSpaces(QString& S)
{
    DropLeadingSpaces(S);
    return S;
}

QString StripSpacesAndTabs(const QString& S)
{
    QString r;
    r.reserve(S.size());
    for (QChar c : S) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            r.append(c);
    }
    return r;
}

QString RemoveCharacter(const QString& S, QChar C)
{
    QString r = S;
    r.remove(C);
    return r;
}

bool IsDigitChar(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

double ParseReal(std::string_view S)
{
    // Blanks out, the first ',' as the point; only the characters of a
    // plain decimal number (no group separators, "inf" or "nan"). Bytes
    // above 127 are no such characters, whatever the code page.
    char small[128];
    std::string large;
    char* buf = small;
    if (S.size() > sizeof small) {
        large.resize(S.size());
        buf = large.data();
    }
    std::size_t n = 0;
    bool comma = false;
    for (const char c : S) {
        if (c == ' ' || c == '\t')
            continue;
        if (c == ',' && !comma) {
            comma = true;
            buf[n++] = '.';
            continue;
        }
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return 0;
        buf[n++] = c;
    }
    std::string_view t(buf, n);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-'))
            return 0;
    }
    if (t.empty())
        return 0;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return 0;
    return v;
}

double ParseReal(const QString& S)
{
    QByteArray bytes(S.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        // Any character outside ASCII is no part of a number.
        bytes[i] = c < 0x80 ? char(c) : '\x80';
    }
    return ParseReal(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// ---------------------------------------------------------- point numbers

QString NextPointNumber(const QString& Number, bool Increment)
{
    if (Number.isEmpty())
        return QString();
    if (Number.size() == 1) {
        const char16_t c = Number[0].unicode();
        if ((c >= 'a' && c <= 'y') || (c >= 'A' && c <= 'Y'))
            return QString(QChar(c + 1));
    }
    qsizetype i = Number.size() - 1; // last digit of the last group
    while (i >= 0 && !IsDigitChar(Number[i]))
        --i;
    if (i < 0)
        return Number;
    qsizetype j = i; // first digit of the group
    while (j > 0 && IsDigitChar(Number[j - 1]))
        --j;
    // Leading zeros stay in front ("P007" counts in "7"), but the last
    // character of the number is never taken from the digits ("0" -> "1").
    while (j <= i && Number[j] == QLatin1Char('0') && j < Number.size() - 1)
        ++j;
    const QString before = Number.left(j);
    const QString after = Number.mid(i + 1);
    if (j > i || before.contains(QLatin1Char(',')))
        return Number;
    bool ok = false;
    const int n = Number.mid(j, i - j + 1).toInt(&ok);
    if (!ok)
        return Number;
    int next = n;
    if (Increment) {
        if (n == std::numeric_limits<int>::max())
            return Number;
        next = n + 1;
    } else if (n > 0) {
        next = n - 1;
    }
    return before + QString::number(next) + after;
}

namespace {

// Ordinal comparison in Windows-1250 byte order, as the point table's
// key order has it.
int CompareCp1250(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        if (a[k] == b[k])
            continue;
        unsigned char x = 0, y = 0;
        cp1250::fromUnicode(a[k], x);
        cp1250::fromUnicode(b[k], y);
        if (x != y)
            return x < y ? -1 : 1;
        // Two characters with no byte of their own: keep the order total.
        return a[k] < b[k] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int ComparePointNumbers(const QString& A, const QString& B)
{
    const int a = LeadingNumber(A), b = LeadingNumber(B);
    if (a != b)
        return a < b ? -1 : 1;
    return CompareCp1250(A, B);
}

bool PointNumberMatches(const QString& Number, const QString& Filter)
{
    if (Filter.isEmpty())
        return true;
    const QStringList items = Filter.split(QLatin1Char(','));
    for (const QString& raw : items) {
        // Blanks around an item ("1 20, A5") are not a range separator.
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype blank = item.indexOf(QLatin1Char(' '));
        const QString from = StripSpacesAndTabs(blank < 0 ? item : item.left(blank));
        const QString to = blank < 0 ? QString() : StripSpacesAndTabs(item.mid(blank + 1));
        if (to.isEmpty()) {
            if (from == Number)
                return true;
        } else if (ComparePointNumbers(Number, from) >= 0 && ComparePointNumbers(Number, to) <= 0) {
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------- names and matching

bool WildcardMatch(const QString& Text, const QString& Pattern)
{
    if (Pattern.isEmpty())
        return true;
    // Greedy matching with one backtrack point: linear in practice and never
    // exponential, whatever the number of stars.
    qsizetype t = 0, p = 0;
    qsizetype starP = -1, starT = 0;
    while (t < Text.size()) {
        if (p < Pattern.size() && Pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < Pattern.size() && (Pattern[p] == QLatin1Char('?') || Pattern[p] == Text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < Pattern.size() && Pattern[p] == QLatin1Char('*'))
        ++p;
    return p == Pattern.size();
}

QString DxfSafeName(const QString& Name)
{
    static const QString polish = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
    static const QString plain = QStringLiteral("ACELNOSZZacelnoszz");
    QString r;
    r.reserve(std::min<qsizetype>(Name.size(), 31));
    for (QChar c : Name) {
        if (r.size() == 31)
            break;
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '$' || u == '-'
            || u == '_') {
            r.append(c);
            continue;
        }
        const qsizetype k = polish.indexOf(c);
        r.append(k >= 0 ? plain[k] : QLatin1Char('_'));
    }
    return r;
}

// -------------------------------------------------------------- text size

namespace {

// Text is measured at the screen's resolution and turned back into paper
// metres with the same resolution, as on the screen's map canvas.
double ScreenDpi()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const double dpi = s->logicalDotsPerInchY();
            if (dpi > 0)
                return dpi;
        }
    }
    return 96;
}

// The fonts measured last, with the sizes of the texts measured in them:
// every drawing of a map measures its texts again, in a few fonts, and its
// texts repeat a few words. On other threads only numbers are kept: the
// font system may be gone before these are.
struct MeasuredFont {
    TFont Font; // its colour aside
    int Dpm = 0;
    qreal Height = 0;
    QHash<QString, qreal> Widths;
    // On the application's thread, until the application goes (its fonts
    // go with it): the first drawing of a large map measures thousands of
    // new texts, and making the font's metrics took a third of each.
    std::unique_ptr<QFontMetricsF> Metrics;
};

thread_local std::vector<MeasuredFont> measuredFonts;

// Whether metrics may be kept here, registering their dropping with the
// application the first time.
bool KeepsMetrics()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine([] {
            for (MeasuredFont& m : measuredFonts)
                m.Metrics.reset();
            registered = false;
        });
    }
    return true;
}

QSizeF TextSizePixels(const TFont& Font, const QString& Text, double dpi)
{
    std::vector<MeasuredFont>& measured = measuredFonts;
    const int dpm = qRound(dpi / 0.0254);
    TFont key = Font;
    key.Color = clBlack;
    auto it = std::find_if(measured.begin(), measured.end(), [&](const MeasuredFont& m) {
        return m.Dpm == dpm && m.Font == key;
    });
    if (it == measured.end()) {
        if (measured.size() >= 8)
            measured.erase(measured.begin());
        measured.push_back(MeasuredFont{key, dpm, -1, {}, nullptr});
        it = measured.end() - 1;
    }
    MeasuredFont& m = *it;
    auto width = m.Widths.constFind(Text);
    if (width == m.Widths.cend() || m.Height < 0) {
        std::unique_ptr<QFontMetricsF> made;
        if (!m.Metrics) {
            QImage device(1, 1, QImage::Format_RGB32);
            device.setDotsPerMeterX(dpm);
            device.setDotsPerMeterY(dpm);
            made = std::make_unique<QFontMetricsF>(key.ToQFont(), &device);
        }
        const QFontMetricsF& fm = m.Metrics ? *m.Metrics : *made;
        m.Height = fm.height();
        if (m.Widths.size() >= 100000)
            m.Widths.clear();
        width = m.Widths.insert(Text, fm.horizontalAdvance(Text));
        if (made && KeepsMetrics())
            m.Metrics = std::move(made);
    }
    return QSizeF(*width, m.Height);
}

} // namespace

double TextWidthOnMap(const TFont& Font, int Scale, const QString& Text)
{
    const double dpi = ScreenDpi();
    return TextSizePixels(Font, Text, dpi).width() * 0.0254 / dpi * Scale;
}

double TextHeightOnMap(const TFont& Font, int Scale, const QString& Text)
{
    const double dpi = ScreenDpi();
    return TextSizePixels(Font, Text, dpi).height() * 0.0254 / dpi * Scale;
}

// ------------------------------------------------------ time and folders

void WaitMilliseconds(int Ms)
{
    if (Ms <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qint64 left = Ms - timer.elapsed();
        if (left <= 0)
            return;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(std::min<qint64>(left, 10)));
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 5)));
    }
}

namespace {

QString ProgramFolderFile(const QString& folder, const QString& name)
{
    QString rel = AppPaths::NormalizeSeparators(name);
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    const QString relPath = rel.isEmpty() ? folder : folder + QLatin1Char('/') + rel;
    for (const QString& base : {AppPaths::WritableDir(), AppPaths::DataDir()}) {
        const QString found = AppPaths::FindCaseInsensitive(base, relPath);
        if (!found.isEmpty())
            return found;
    }
    QString dir = AppPaths::FindCaseInsensitive(AppPaths::WritableDir(), folder);
    if (dir.isEmpty())
        dir = QDir(AppPaths::WritableDir()).filePath(folder);
    return rel.isEmpty() ? dir : QDir(dir).filePath(rel);
}

} // namespace

QString MapsFilePath(const QString& Name)
{
    return ProgramFolderFile(QStringLiteral("MAPY"), Name);
}

QString SymbolsFilePath(const QString& Name)
{
    return ProgramFolderFile(QStringLiteral("SYMBOLE"), Name);
}

QString TempBitmapFileName()
{
    QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStringLiteral(".");
    QTemporaryFile file(QDir(dir).filePath(QStringLiteral("BMPXXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        return MapsFilePath(QStringLiteral("~BMP0000"));
    const QString name = file.fileName();
    file.close();
    return name;
}
