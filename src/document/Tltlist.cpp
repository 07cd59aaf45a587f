#include "document/Tltlist.h"

#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/render/Canvas.h"
#include "document/render/LineStyle.h"
#include "document/render/View.h"
#include "platform/AppPaths.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

namespace {

// The code of a record is read as an integer straight from the file:
// blank lines before it are passed over, the first word of its line must
// be a whole number and the rest of the line is ignored.
bool ReadCode(TTextFile& F, int& Code)
{
    QString line;
    do {
        if (!F.ReadLine(line))
            return false;
        line = line.trimmed();
    } while (line.isEmpty());
    qsizetype end = 0;
    while (end < line.size() && !line[end].isSpace())
        ++end;
    long long v = 0;
    if (!TTextFile::ToInt(line.left(end), v) || v < INT_MIN || v > INT_MAX)
        return false;
    Code = int(v);
    return true;
}

} // namespace

QString LineTablesFolder()
{
    return AppPaths::DataFile(QStringLiteral("LINIE"));
}

// --- T_Line_Type ----------------------------------------------------------

T_Line_Type::T_Line_Type(int Code0, const QString& Name0, const QString& Desc0)
    : Code(Code0)
    , Name(Name0)
    , Desc(Desc0)
{
}

bool T_Line_Type::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        F.WriteLine(QStringLiteral("[Line]"));
        F.WriteInt(Code);
        F.WriteLine(WithoutLineBreaks(Name));
        F.WriteLine(WithoutLineBreaks(Desc));
        return !F.Failed();
    }
    int code = 0;
    QString name, desc;
    if (!ReadCode(F, code) || !F.ReadLine(name) || !F.ReadLine(desc))
        return false;
    Code = code;
    Name = name;
    Desc = desc;
    return true;
}

// --- T_Line_Type_List -----------------------------------------------------

T_Line_Type_List::~T_Line_Type_List()
{
    RemoveList();
}

void T_Line_Type_List::RemoveList()
{
    while (!List.empty()) {
        delete List.back();
        List.pop_back();
    }
}

int T_Line_Type_List::Add(T_Line_Type* Item)
{
    List.push_back(Item);
    return Count() - 1;
}

int T_Line_Type_List::Remove(T_Line_Type* Item)
{
    const auto it = std::find(List.begin(), List.end(), Item);
    if (it == List.end())
        return -1;
    const int index = int(it - List.begin());
    List.erase(it);
    return index;
}

T_Line_Type* T_Line_Type_List::GetItems(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return List[std::size_t(Index)];
}

T_Line_Type* T_Line_Type_List::FindLineType(int Code) const
{
    for (T_Line_Type* t : List) {
        if (t->Code == Code)
            return t;
    }
    return nullptr;
}

bool T_Line_Type_List::GetDescription(int Code, QString& Desc) const
{
    const T_Line_Type* t = FindLineType(Code);
    if (!t)
        return false;
    Desc = t->Desc;
    return true;
}

QString T_Line_Type_List::GetComment(int Code) const
{
    const T_Line_Type* t = FindLineType(Code);
    return t ? t->Name : QString();
}

void T_Line_Type_List::FillBitmaps() const
{
    LineTypeBitmaps.clear();
    // Without a screen viewport the previews take a screen of 96 pixels per
    // inch at zoom 1.
    const T_Viewport fallback(96, 96, clWhite);
    const T_Viewport& view = MapViewport ? *MapViewport : fallback;
    const double width = view.MToPixelX(LineWidths[0] / 10000);
    for (const T_Line_Type* t : List) {
        QImage image(100, 14, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            const int y = image.height() / 2;
            const QPoint a(0, y), b(image.width(), y);
            // Each preview shows its own pattern from its first word, not
            // the dash or gap the preview before it left unfinished.
            PatternRemainder = 0;
            DrawPatternSegment(a, a, b, b, t->Code, t->Desc, width, view.PixelSizeX, view.PixelSizeY, 1, canvas);
        }
        LineTypeBitmaps.append(image);
    }
}

bool T_Line_Type_List::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        if (!F.WriteLine(QStringLiteral("[LINES]")))
            return false;
        for (T_Line_Type* t : List) {
            if (!t->Serialize(F, true))
                return false;
        }
        return true;
    }

    if (Cfg.RefreshSymbols)
        Load(QStringLiteral("lk1"));
    // The file ending before the section does is a cut, not an empty
    // section.
    std::string_view line;
    if (!F.ReadRawLine(line))
        return false;
    if (HeaderReaderStep(F, line, T_Header_Line::Line, T_Header_Line::Objects) != T_Header_Step::Entry)
        return true;
    for (;;) {
        auto type = std::make_unique<T_Line_Type>(0, QString(), QString());
        const qint64 zeroed = F.NulBytes();
        const bool read = type->Serialize(F, false);
        // A type a zeroed part of the file reached is passed over (and
        // counted with that part); any other that cannot be read fails the
        // section.
        if (!read && F.NulBytes() == zeroed)
            return false;
        // The catalogue's own type of a code wins over the file's. The
        // look-up is in this list, the one being filled.
        if (read && F.NulBytes() == zeroed && !FindLineType(type->Code))
            Add(type.release());
        for (bool next = false; !next;) {
            if (!F.ReadRawLine(line))
                return false;
            switch (HeaderReaderStep(F, line, T_Header_Line::Line, T_Header_Line::Objects)) {
            case T_Header_Step::Entry:
                next = true;
                break;
            case T_Header_Step::Out:
                return true;
            case T_Header_Step::Past:
                break;
            }
        }
    }
}

bool T_Line_Type_List::SerializeCut(TTextFile& F, bool Write)
{
    if (Write)
        return true;
    QString line;
    while (F.ReadLine(line) && line == QLatin1String("[Line]")) {
        auto type = std::make_unique<T_Line_Type>(0, QString(), QString());
        if (!type->Serialize(F, false))
            return false;
        T_Line_Type* existing = FindLineType(type->Code);
        if (!existing) {
            Add(type.release());
        } else if (OverrideCut) {
            Remove(existing);
            delete existing;
            Add(type.release());
        }
    }
    return true;
}

bool T_Line_Type_List::Load(const QString& FileName, QString* Error)
{
    const QString folder = LineTablesFolder();
    ParadoxTable table;
    int code = -1, name = -1, desc = -1;
    // A table that is missing, damaged or without the three fields counts
    // as not opened.
    const auto open = [&](const QString& table_name) {
        if (!table.Open(folder, table_name))
            return false;
        code = table.FieldIndex(QStringLiteral("Code"));
        name = table.FieldIndex(QStringLiteral("Name"));
        desc = table.FieldIndex(QStringLiteral("Desc"));
        if (code >= 0 && name >= 0 && desc >= 0)
            return true;
        table.Close();
        return false;
    };
    if (!open(FileName) && !open(QStringLiteral("lk1.db"))) {
        if (Error) {
            *Error = table.ErrorText().isEmpty()
                ? QStringLiteral("Tabela lk1.db nie ma pól Code, Name i Desc.")
                : table.ErrorText();
        }
        return false;
    }
    for (int r = 0; r < table.RecordCount(); ++r) {
        // A blank field reads as 0 or an empty text.
        Add(new T_Line_Type(table.Value(r, code).toInt(), table.Value(r, name).toString(),
                            table.Value(r, desc).toString()));
    }
    table.Close();
    return true;
}
