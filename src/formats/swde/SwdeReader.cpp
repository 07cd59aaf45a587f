#include "formats/swde/SwdeReader.h"

#include "document/Globals.h"
#include "document/TextFile.h"
#include "document/Tfreept.h"
#include "document/Tlayer.h"
#include "document/Tline.h"
#include "document/Tobjlist.h"
#include "document/Ttext.h"
#include "document/Tundo.h"
#include "formats/recode/RecodeTable.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>

namespace {

const TCharSet kComma{','};
const TCharSet kCommaSemicolon{',', ';'};
constexpr int IdLength = 50;

class UndoStep {
public:
    UndoStep()
    {
        if (UndoList)
            UndoList->BeginUndo();
    }
    ~UndoStep()
    {
        if (UndoList)
            UndoList->EndUndo();
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
};

// A description record's value, its fourth field. The record's closing ";"
// is no part of the value: "D,G5NRP,D,12;" names the point 12.
QString DescriptionValue(TSwdeReader& R, const QString& Line)
{
    R.Field(Line, kComma);
    R.Field(kComma);
    R.Field(kComma);
    QString value = R.Field(kComma);
    if (value.endsWith(QLatin1Char(';')))
        value.chop(1);
    return value;
}

// Layers by name for one import: a file names the same few object classes
// thousands of times.
class LayerCache {
public:
    unsigned Layer(const QString& Name)
    {
        auto it = layers_.constFind(Name);
        if (it != layers_.constEnd())
            return *it;
        const int n = FindOrAddLayer(Name, true, 0);
        const unsigned layer = n < 0 ? 0u : unsigned(n);
        layers_.insert(Name, layer);
        return layer;
    }

private:
    QHash<QString, unsigned> layers_;
};

void AddText(double X, double Y, const QString& Text, unsigned Layer)
{
    MapObjects->Add(new T_Text(X, Y, 0, HideBackgroundOff, Cfg.SymbolNumberFont, Text, Layer, ActiveColor));
}

// The point objects: free points for those with a number, and every one
// into the index.
void ReadPointObjects(TSwdeReader& R)
{
    QString raw, ref;
    while (R.ReadLine(raw)) {
        const QString line = StripSpacesAndTabs(raw);
        if (line.size() < 2 || line.startsWith(QLatin1Char(';')))
            continue;
        if (!R.Field(line, kComma).startsWith(QLatin1String("RP")))
            continue;
        R.Field(kComma);
        const QString objectClass = R.Field(kComma);
        const QString id = R.Field(kComma);
        const QString idr = R.Field(kComma);
        PktSwdeT entry;
        if (!R.ReadSwdePoint(ref, entry))
            continue;
        entry.id = id.left(IdLength);
        entry.idr = idr.left(IdLength);
        R.AddToIndex(entry);
        while (R.ReadLine(raw)) {
            const QString d = StripSpacesAndTabs(raw);
            if (d.size() < 2)
                continue;
            if (d.contains(QLatin1String("X;")))
                break;
            if (d.contains(QLatin1String("G5NRP"))) {
                const QString number = TextAfterLastDot(DescriptionValue(R, d)).left(IdLength);
                MapObjects->Add(new T_Free_Point(number, entry.x, entry.y, entry.h, RecodeSymbolCode(objectClass),
                                                 ActiveLayer, ActiveColor));
                break;
            }
        }
    }
}

// An inner ring of a polygon: its first point read is the ring's opening
// and is left out; its closing vertex is dropped.
void ReadInnerRing(TSwdeReader& R, unsigned Layer, int Code)
{
    auto* ring = new T_Line(0, 0, Layer, ActiveColor, Code, ActiveWidth);
    MapObjects->Add(ring);
    PktSwdeT entry;
    QString ref;
    if (R.ReadSwdePoint(ref, entry)) {
        while (R.ReadSwdePoint(ref, entry))
            ring->AddPoint(entry.x, entry.y);
    }
    if (ring->Count() > 3)
        ring->DeleteVertex(ring->Count() - 1);
}

// The line and polygon objects, with their inner rings and descriptions.
void ReadLineObjects(TSwdeReader& R)
{
    LayerCache layers;
    QString raw, ref;
    while (R.ReadLine(raw)) {
        QString line = raw;
        TrimLeadingSpaces(line);
        if (line.size() < 2 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString kind = R.Field(line, kComma);
        if (!kind.startsWith(QLatin1Char('R')))
            continue;
        R.Field(kComma);
        const QString objectClass = StripSpacesAndTabs(R.Field(kComma));
        R.Field(kComma);
        if (kind.size() < 2 || (kind[1] != QLatin1Char('L') && kind[1] != QLatin1Char('O')))
            continue;
        bool ok = false;
        int code = RecodeLineCode(objectClass).toInt(&ok);
        if (!ok)
            code = 0;
        const unsigned layer = layers.Layer(objectClass);

        auto* object = new T_Line(0, 0, layer, ActiveColor, code, ActiveWidth);
        MapObjects->Add(object);
        double sumX = 0, sumY = 0;
        int count = 0;
        PktSwdeT entry;
        while (R.ReadSwdePoint(ref, entry)) {
            object->AddPoint(entry.x, entry.y);
            sumX += entry.x;
            sumY += entry.y;
            ++count;
        }
        // No point: the texts stand at (0, 0).
        const double mx = sumX / (count > 0 ? count : 1), my = sumY / (count > 0 ? count : 1);

        QString idk, idt;
        while (R.ReadLine(raw)) {
            const QString d = StripSpacesAndTabs(raw);
            if (d.size() < 2)
                continue;
            if (d.contains(QLatin1String("X;")) || d.contains(QLatin1String("XC,")))
                break;
            if (d.contains(QLatin1String("K,-;"))) {
                ReadInnerRing(R, layer, code);
                continue;
            }
            if (d.contains(QLatin1String("G5IDD"))) {
                AddText(mx, my, TextAfterLastDot(DescriptionValue(R, d)), layers.Layer(QStringLiteral("G5IDD")));
                break;
            }
            if (d.contains(QLatin1String("G5IDK")))
                idk += TextAfterLastDot(DescriptionValue(R, d)) + QLatin1Char(' ');
            else if (d.contains(QLatin1String("G5OZU")) || d.contains(QLatin1String("G5OZK")))
                idk += DescriptionValue(R, d);
            else if (d.contains(QLatin1String("G5IDT")))
                idt += TextAfterLastDot(DescriptionValue(R, d)) + QLatin1Char(' ');
            else if (d.contains(QLatin1String("G5OFU")))
                idt += DescriptionValue(R, d);
        }
        if (!idk.isEmpty()) {
            AddText(mx, my, idk, layers.Layer(QStringLiteral("G5IDK")));
            if (object->Name.isEmpty())
                object->Name = idk.left(T_Line::NameLength);
        }
        if (!idt.isEmpty()) {
            AddText(mx, my, idt, layers.Layer(QStringLiteral("G5IDT")));
            if (object->Name.isEmpty())
                object->Name = idt.left(T_Line::NameLength);
        }
    }
}

} // namespace

QString TextAfterLastDot(const QString& S)
{
    const qsizetype dot = S.size() > 1 ? S.lastIndexOf(QLatin1Char('.'), S.size() - 2) : -1;
    return dot < 0 ? S : S.mid(dot + 1);
}

TSwdeReader::~TSwdeReader() = default;

bool TSwdeReader::Open(const QString& FileName)
{
    device_ = std::make_unique<QFile>(FileName);
    if (!device_->open(QIODevice::ReadOnly))
        return false;
    file_ = std::make_unique<TTextFile>(device_.get());
    return true;
}

bool TSwdeReader::Rewind()
{
    file_.reset();
    if (!device_->seek(0))
        return false;
    file_ = std::make_unique<TTextFile>(device_.get());
    return true;
}

bool TSwdeReader::ReadLine(QString& Line)
{
    return file_ && file_->ReadLine(Line);
}

bool TSwdeReader::LineTooLong() const
{
    return file_ && file_->LineTooLong();
}

QString TSwdeReader::Field(const QString& Line, const TCharSet& Delimiters)
{
    QString token;
    tokens_.Next(Line, Delimiters, token);
    return token;
}

QString TSwdeReader::Field(const TCharSet& Delimiters)
{
    QString token;
    tokens_.Next(QString(), Delimiters, token);
    return token;
}

bool TSwdeReader::ReadSwdePoint(QString& Ref, PktSwdeT& Entry)
{
    Ref.clear();
    QString raw;
    for (;;) {
        if (!ReadLine(raw))
            return false;
        const QString line = StripSpacesAndTabs(raw);
        if (line.size() < 2)
            continue;
        if (line.contains(QLatin1String("X;")))
            return false;
        if (line.contains(QLatin1String("GL;")))
            RingStartPending = true;
        if (line.contains(QLatin1String("PZ;"))) {
            Entry.x = RingStartX;
            Entry.y = RingStartY;
            Entry.h = 0;
            return true;
        }
        if (Field(line, kComma) == QLatin1String("P"))
            break;
    }
    const QString kind = Field(kComma);
    bool result = false;
    if (kind == QLatin1String("G")) {
        const QString x = Field(kComma);
        const QString y = Field(kComma);
        Entry.x = ParseReal(x);
        Entry.y = ParseReal(y);
        Entry.h = ParseReal(Field(kCommaSemicolon));
        result = true;
    } else if (kind == QLatin1String("P")) {
        Field(kComma);
        Ref = Field(kCommaSemicolon);
        result = FindSwdePointById(Ref, Entry);
    } else if (kind == QLatin1String("K")) {
        Ref = StripSpacesAndTabs(Field(kCommaSemicolon));
        result = FindSwdePointByIdr(Ref, Entry);
    }
    if (result && RingStartPending) {
        RingStartPending = false;
        RingStartX = Entry.x;
        RingStartY = Entry.y;
    }
    return result;
}

bool TSwdeReader::FindSwdePointById(const QString& Ref, PktSwdeT& Entry) const
{
    const auto it = byId_.constFind(Ref);
    if (it == byId_.constEnd())
        return false;
    const PktSwdeT& found = index_[std::size_t(*it)];
    Entry.x = found.x;
    Entry.y = found.y;
    Entry.h = found.h;
    return true;
}

bool TSwdeReader::FindSwdePointByIdr(const QString& Ref, PktSwdeT& Entry) const
{
    const auto it = byIdr_.constFind(Ref);
    if (it == byIdr_.constEnd())
        return false;
    const PktSwdeT& found = index_[std::size_t(*it)];
    Entry.x = found.x;
    Entry.y = found.y;
    Entry.h = found.h;
    return true;
}

void TSwdeReader::AddToIndex(const PktSwdeT& Entry)
{
    const qsizetype k = qsizetype(index_.size());
    index_.push_back(Entry);
    if (!byId_.contains(Entry.id))
        byId_.insert(Entry.id, k);
    if (!byIdr_.contains(Entry.idr))
        byIdr_.insert(Entry.idr, k);
}

bool ImportSwde(const QString& FileName)
{
    TSwdeReader reader;
    if (!reader.Open(FileName)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1").arg(QDir::toNativeSeparators(FileName)));
        return false;
    }
    DotSeparatorScope dot;
    UndoStep undo;
    ReadPointObjects(reader);
    bool tooLong = reader.LineTooLong();
    if (!tooLong && reader.Rewind()) {
        ReadLineObjects(reader);
        tooLong = reader.LineTooLong();
    }
    if (tooLong)
        ShowError(QStringLiteral("Plik %1 ma zbyt długi wiersz: jego dalsza część nie została wczytana")
                      .arg(QDir::toNativeSeparators(FileName)));
    return true;
}
