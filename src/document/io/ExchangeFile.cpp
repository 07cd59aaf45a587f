#include "document/io/ExchangeFile.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/io/TextFile.h"
#include "document/objects/Tnode.h"
#include "formats/core/ZeroRun.h"
#include "platform/AtomicFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace {

const QLatin1String NothingWrittenHead("Nie zapisano pliku ");

} // namespace

QString NothingToWriteText(const QString& FileName, const QString& Why)
{
    return NothingWrittenHead + QDir::toNativeSeparators(FileName) + QStringLiteral(": ") + Why;
}

bool IsNothingToWriteText(const QString& Text)
{
    return Text.startsWith(NothingWrittenHead);
}

bool NothingToWrite(const QString& FileName, const QString& Why, QString* Error)
{
    const QString text = NothingToWriteText(FileName, Why);
    HookHintPanelText(text);
    if (Error)
        *Error = text;
    return false;
}

bool WriteExchangeFile(const QString& FileName, const QString& Format, const std::function<bool(TTextFile&)>& Write,
                       const QString& Nothing, QString* Error)
{
    DotSeparatorScope dot;
    AtomicFile out(FileName);
    bool ok = out.Open();
    bool wrote = true;
    if (ok) {
        try {
            TTextFile F(out.Device(), 1 << 18);
            wrote = Write(F);
            ok = F.Flush() && !F.Failed();
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok && !wrote) {
            out.Discard();
            return NothingToWrite(FileName, Nothing, Error);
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

bool ReadExchangeFile(const QString& FileName, const std::function<bool(TTextFile&)>& Read, TReadResult Result)
{
    DotSeparatorScope dot;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(FileName, file.errorString()));
        return false;
    }
    const int before = MapObjects ? MapObjects->Count() : 0;
    const int layersBefore = MapLayers ? MapLayers->Count() : 0;
    TImportScope scope(FileName);
    TLineEndReader lines(&file);
    TTextFile F(&lines);
    const bool read = Read(F);
    const bool layers = Result != TReadResult::Objects && MapLayers && MapLayers->Count() > layersBefore;
    // A file cut before anything whole in it gave nothing, whatever it may
    // hold when whole.
    const bool needed = Result != TReadResult::AnyContent || !scope.EndedEarly().isEmpty();
    if (read && needed && !layers && !ReadSomething(FileName, before))
        return false;
    scope.TellPassedOver();
    return read;
}

namespace {

TImportScope* InnermostImport = nullptr;

} // namespace

TImportScope::TImportScope(const QString& FileName)
    : file_(FileName), objectsBefore_(MapObjects ? MapObjects->Count() : 0), outer_(InnermostImport)
{
    InnermostImport = this;
}

TImportScope::~TImportScope()
{
    InnermostImport = outer_;
}

QString TImportScope::Told() const
{
    QStringList parts;
    if (!damaged_.isEmpty())
        parts << DamagedText(file_, damaged_);
    if (passedOver_ > 0)
        parts << PassedOverText(file_, passedOver_, firstPassedOver_);
    if (!endedEarly_.isEmpty()) {
        const int now = MapObjects ? MapObjects->Count() : 0;
        parts << EndedEarlyText(file_, endedEarly_, std::max(0, now - objectsBefore_));
    }
    return parts.join(QStringLiteral("\r\n"));
}

void TImportScope::TellPassedOver()
{
    if (!told_) {
        const QString text = Told();
        if (!text.isEmpty())
            ShowError(text);
    }
    told_ = true;
}

void PassOverLine()
{
    if (InnermostImport)
        ++InnermostImport->passedOver_;
}

void PassOverLine(long Line)
{
    if (!InnermostImport)
        return;
    // Lines are not always passed over in their order (a record is judged
    // whole after its last line): the first is the least.
    if (Line > 0 && (InnermostImport->firstPassedOver_ == 0 || Line < InnermostImport->firstPassedOver_))
        InnermostImport->firstPassedOver_ = Line;
    ++InnermostImport->passedOver_;
}

void ImportDamaged(const QString& What)
{
    if (InnermostImport && !What.isEmpty())
        InnermostImport->damaged_ << What;
}

void ImportEndedEarly(const QString& Where)
{
    if (InnermostImport && InnermostImport->endedEarly_.isEmpty())
        InnermostImport->endedEarly_ = Where.isEmpty() ? QStringLiteral("koniec pliku") : Where;
}

QString EndedEarlyText(const QString& FileName, const QString& Where, long long Kept)
{
    return QStringLiteral("Plik %1 jest niepełny (%2). Wczytano tylko to, co w nim całe: %3.")
        .arg(QDir::toNativeSeparators(FileName), Where,
             PolishCount(Kept, QStringLiteral("obiekt"), QStringLiteral("obiekty"), QStringLiteral("obiektów")));
}

QString BrokenOffAt(long Line)
{
    return QStringLiteral("urywa się w linii %1").arg(Line);
}

namespace {

// What a file may end with after its last line end and still end whole: the
// DOS end-of-file byte. Blanks may be the start of a line (a GEO-MAP point
// line's).
bool Filler(char16_t C)
{
    return C == u'\r' || C == 0x1A;
}

} // namespace

bool LineCutAtEnd(const TTextFile& F, std::string_view Line)
{
    return F.LineUnended() && !std::all_of(Line.begin(), Line.end(), [](char C) { return Filler(char16_t(C)); });
}

bool LineCutAtEnd(const TTextFile& F, const QString& Line)
{
    return F.LineUnended() && !std::all_of(Line.cbegin(), Line.cend(), [](QChar C) { return Filler(C.unicode()); });
}

QString ImportFileName()
{
    return InnermostImport ? QDir::toNativeSeparators(InnermostImport->file_) : QString();
}

QString PassedOverText(const QString& FileName, long Count, long FirstLine)
{
    QString text = QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: %2")
                       .arg(QDir::toNativeSeparators(FileName))
                       .arg(Count);
    if (FirstLine > 0)
        text += QStringLiteral(" (pierwsza w linii %1)").arg(FirstLine);
    return text;
}

QString DamagedText(const QString& FileName, const QStringList& Places)
{
    // A file damaged all through would make a message longer than a
    // screen: the first places say where to look, the rest is counted.
    constexpr qsizetype Shown = 8;
    QString places = Places.mid(0, Shown).join(QStringLiteral(", "));
    if (Places.size() > Shown)
        places += QStringLiteral(" i w %1")
                      .arg(PolishCount(Places.size() - Shown, QStringLiteral("dalszym miejscu"),
                                       QStringLiteral("dalszych miejscach"), QStringLiteral("dalszych miejscach")));
    return QStringLiteral("Plik %1 jest uszkodzony: %2.").arg(QDir::toNativeSeparators(FileName), places);
}

bool WildCoordinate(double V)
{
    const double size = std::fabs(V);
    // Below 1e-20 m but not 0: no measurement gives such a number, nor does
    // arithmetic on coordinates (their rounding steps are far larger); it
    // is a binary file's bytes that hold no coordinate.
    return !(size < 1e8) || (size != 0 && size < 1e-20);
}

bool WildExtent(T_Node& Node)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    Node.GetMax(minX, minY, maxX, maxY);
    if (minX > maxX && minY > maxY)
        return false;
    return WildPoint(minX, minY) || WildPoint(maxX, maxY);
}

bool NonFiniteNumber(std::string_view S)
{
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t'))
        S.remove_suffix(1);
    if (!S.empty() && S.front() == '+')
        S.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
    if (S.empty() || r.ptr != S.data() + S.size())
        return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too large, unless its exponent is negative (too small: no point
        // of a coordinate system either, but a number).
        const std::size_t e = S.find_first_of("eE");
        return e == std::string_view::npos || e + 1 >= S.size() || S[e + 1] != '-';
    }
    return r.ec == std::errc() && !std::isfinite(v);
}

bool HasControlCharacters(const QString& Text)
{
    return std::any_of(Text.cbegin(), Text.cend(), IsControlCharacter);
}

bool HasControlBytes(std::string_view Bytes)
{
    return std::any_of(Bytes.begin(), Bytes.end(), IsControlByte);
}

bool DamagedLine(std::string_view Line)
{
    return HasControlBytes(Line) && Line.find_first_not_of('\x1A') != std::string_view::npos;
}

bool ZeroedBlockIn(std::string_view Line)
{
    // One NUL is a byte gone wrong; a run of them a block of the disk. The
    // map reader draws the line between the two at the same length.
    return LongestZeroRun(Line) >= std::size_t(TTextFile::ZeroedRunLength);
}

bool HasC0ControlCharacters(const QString& Text)
{
    return std::any_of(Text.cbegin(), Text.cend(), IsC0Control);
}

QString NothingReadText(const QString& FileName)
{
    QString text = QStringLiteral("W pliku %1 nie ma niczego, co można wczytać").arg(QDir::toNativeSeparators(FileName));
    // Every line passed over, or a file cut before anything whole: the one
    // message says so too.
    if (InnermostImport && !InnermostImport->told_) {
        const QString told = InnermostImport->Told();
        if (!told.isEmpty())
            text += QStringLiteral("\r\n") + told;
        InnermostImport->told_ = true;
    }
    return text;
}

bool NothingRead(const QString& FileName)
{
    ShowError(NothingReadText(FileName));
    return false;
}

bool ReadSomething(const QString& FileName, int CountBefore)
{
    if (MapObjects && MapObjects->Count() > CountBefore)
        return true;
    return NothingRead(FileName);
}

TLineEndReader::TLineEndReader(QIODevice* Source) : source_(Source)
{
    // Unbuffered: the text reader asks for large pieces itself.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool TLineEndReader::Restart()
{
    return source_->seek(0);
}

qint64 TLineEndReader::readData(char* data, qint64 maxlen)
{
    const qint64 got = source_->read(data, maxlen);
    if (got < 0) {
        setErrorString(source_->errorString());
        return -1;
    }
    for (qint64 i = 0; i < got; ++i) {
        if (data[i] != '\r')
            continue;
        char next = 0;
        // The byte after a CR at the end of the piece is looked at, not
        // taken: it is the next piece's first.
        const bool lineFeed = i + 1 < got ? data[i + 1] == '\n' : source_->peek(&next, 1) == 1 && next == '\n';
        if (!lineFeed)
            data[i] = '\n';
    }
    return got;
}
