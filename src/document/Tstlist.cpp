/*
 * Keeps the catalogue of symbol types, fills it from Paradox tables and reads or writes it as a
 * section of a text file. A list owns the types in it and frees them when it is cleared or
 * destroyed. Codes are looked up in two ways: FindType ignores letter case and uses an index built
 * on demand, while FindSymbolType compares exactly and searches only the global SymbolTypes.
 * Whatever alters a list must call Changed afterwards, because the index holds plain pointers to
 * the types and is trusted until then.
 */
#include "document/Tstlist.h"

#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "platform/AppPaths.h"

#include <QSet>
#include <algorithm>

// When set, it takes the place of the table reading in Load, and the fallback table is not tried.
std::function<void(T_Symbol_Type_List&, const QString&)> T_Symbol_Type_List::TableLoader;
// Shared by all lists: a change to any one of them raises it, so a cache that compares it also
// refreshes for lists it does not use.
unsigned T_Symbol_Type_List::generation_ = 0;

QString SymbolTablesFolder()
{
    return AppPaths::DataFile(QStringLiteral("SYMBOLE"));
}

namespace {

// Appends the records of a symbol table; false when the table cannot be
// opened or lacks one of the five fields.
bool LoadTable(std::vector<T_Symbol_Type*>& List, const QString& FileName)
{
    ParadoxTable table;
    if (!table.Open(SymbolTablesFolder(), FileName))
        return false;
    const int code = table.FieldIndex(QStringLiteral("Code"));
    const int name = table.FieldIndex(QStringLiteral("Name"));
    const int desc = table.FieldIndex(QStringLiteral("Desc"));
    const int rotate = table.FieldIndex(QStringLiteral("Rotate"));
    const int width = table.FieldIndex(QStringLiteral("Width"));
    // Checked before any record is read, so a failed load leaves List as it was and Load can try
    // another table.
    if (code < 0 || name < 0 || desc < 0 || rotate < 0 || width < 0)
        return false;
    List.reserve(List.size() + std::size_t(table.RecordCount()));
    for (int r = 0; r < table.RecordCount(); ++r) {
        // A blank field reads as an empty text, False or 0.
        List.push_back(new T_Symbol_Type(table.Value(r, code).toString(), table.Value(r, name).toString(),
                                         table.Value(r, desc).toString(), table.Value(r, rotate).toBool(),
                                         table.Value(r, width).toDouble()));
    }
    return true;
}

} // namespace

T_Symbol_Type::T_Symbol_Type(const QString& Code0, const QString& Name0, const QString& Desc0, bool Rotate0,
                             double Width0)
    : Code(Code0)
    , Name(Name0)
    , Desc(Desc0)
    , Rotate(Rotate0)
    , Width(Width0)
{
}

// Writing puts out the "[Symbol]" header and five lines. Reading expects the caller to have
// consumed the header already, and takes the five in the same order.
bool T_Symbol_Type::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        F.WriteBytesLine("[Symbol]");
        F.WriteTextLine(Code);
        F.WriteTextLine(Name);
        F.WriteTextLine(Desc);
        F.WriteBytesLine(Rotate ? "True" : "False");
        F.WriteRealLine(Width);
        return !F.Failed();
    }
    F.ReadText(Code);
    F.ReadText(Name);
    F.ReadText(Desc);
    std::string_view rotate;
    // Only the exact text "True" gives true; any other line, or none, gives false.
    Rotate = F.ReadRawLine(rotate) && rotate == "True";
    double w = 0;
    // The width is the last line of a record, and its reading alone decides whether the record
    // counts as read.
    if (!F.ReadRealLine(w))
        return false;
    Width = w;
    return true;
}

T_Symbol_Type_List::~T_Symbol_Type_List()
{
    RemoveList();
}

T_Symbol_Type* T_Symbol_Type_List::GetItems(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return List[std::size_t(Index)];
}

// Takes ownership only when it returns an index. On -1 (a null item, or a code already present in
// any letter case) the caller still owns the item. An empty code is never found by the look-up, so
// several types without a code can be added.
int T_Symbol_Type_List::Add(T_Symbol_Type* Item)
{
    if (!Item)
        return -1;
    QString desc;
    bool rotate = false;
    double width = 0;
    if (GetDescription(Item->Code, desc, rotate, width))
        return -1;
    List.push_back(Item);
    // The index was just made whole by the look-up: the new code joins it
    // instead of the whole list being indexed again.
    const bool valid = indexValid_ && !Item->Code.isEmpty();
    // Changed clears indexValid_, which is why its value was saved above and is set again after
    // the insertion.
    Changed();
    if (valid) {
        index_.insert(Item->Code.toUpper(), Item);
        indexValid_ = true;
    }
    return Count() - 1;
}

// Only takes the type out: the caller owns it from here on and has to free it.
int T_Symbol_Type_List::Remove(T_Symbol_Type* Item)
{
    const auto it = std::find(List.begin(), List.end(), Item);
    if (it == List.end())
        return -1;
    const int index = int(it - List.begin());
    List.erase(it);
    Changed();
    return index;
}

void T_Symbol_Type_List::RemoveList()
{
    while (!List.empty()) {
        delete List.back();
        List.pop_back();
    }
    Changed();
    // A catalogue loaded afresh may bring a bad definition back: it is
    // reported again.
    ForgetReportedSymbolDefs();
}

void T_Symbol_Type_List::Changed()
{
    indexValid_ = false;
    ++generation_;
}

// The index is rebuilt here on the first look-up after a change. With "ab" and then "AB" in the
// list, both share one key and "ab" is returned.
T_Symbol_Type* T_Symbol_Type_List::FindType(const QString& Code) const
{
    if (Code.isEmpty())
        return nullptr;
    if (!indexValid_) {
        index_.clear();
        index_.reserve(qsizetype(List.size()));
        // Walked backwards: the first type of a code must win.
        for (auto it = List.rbegin(); it != List.rend(); ++it)
            index_[(*it)->Code.toUpper()] = *it;
        indexValid_ = true;
    }
    return index_.value(Code.toUpper(), nullptr);
}

bool T_Symbol_Type_List::GetDescription(const QString& Code, QString& Desc, bool& Rotate, double& Width) const
{
    Desc.clear();
    Rotate = false;
    Width = 0;
    const T_Symbol_Type* t = FindType(Code);
    if (!t)
        return false;
    Desc = t->Desc;
    Rotate = t->Rotate;
    Width = t->Width;
    return true;
}

// Appends to what the list already holds, without looking for duplicate codes; FindType then
// answers with the earlier type.
void T_Symbol_Type_List::Load(const QString& FileName)
{
    if (TableLoader) {
        TableLoader(*this, FileName);
    } else if (!LoadTable(List, FileName)) {
        LoadTable(List, QStringLiteral("sk1_500.db"));
    }
    Changed();
}

// The table's types go in first, so they win over the old ones. With A and B kept and a table
// bringing a and C, the list becomes a, C, B and the old A is freed; pointers to it must not be
// used after this.
void T_Symbol_Type_List::Reload(const QString& FileName)
{
    std::vector<T_Symbol_Type*> kept;
    kept.swap(List);
    Changed();
    ForgetReportedSymbolDefs();
    if (!FileName.isEmpty())
        Load(FileName);
    for (T_Symbol_Type* t : kept) {
        if (Add(t) < 0)
            delete t;
    }
    Changed();
}

bool T_Symbol_Type_List::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        F.WriteBytesLine("[SYMBOLS]");
        for (T_Symbol_Type* t : List) {
            if (!t->Serialize(F, true))
                return false;
        }
        return !F.Failed();
    }

    if (Cfg.RefreshSymbols) {
        // A viewport scale of 1000 picks "sk1_1000" or "srm_1000"; without a viewport the scale is
        // taken as 500.
        const int scale = MapViewport ? MapViewport->Scale : 500;
        try {
            if (Cfg.TabelaSymboli == 0)
                Load(QStringLiteral("sk1_%1").arg(scale));
            else if (Cfg.TabelaSymboli == 1)
                Load(QStringLiteral("srm_%1").arg(scale));
        } catch (...) {
            Load(QStringLiteral("sk1_500"));
        }
    }
    // The file ending before the section does is a cut, not an empty
    // section.
    std::string_view line;
    if (!F.ReadRawLine(line))
        return false;
    if (HeaderReaderStep(F, line, T_Header_Line::Symbol, T_Header_Line::Lines) != T_Header_Step::Entry)
        return true;
    // The codes present, as FindSymbolType (exactly) and Add (letter case
    // ignored) look them up: a file of many types must not make every
    // record search the whole list.
    QSet<QString> exact, upper;
    for (const T_Symbol_Type* t : List) {
        exact.insert(t->Code);
        upper.insert(t->Code.toUpper());
    }
    for (;;) {
        auto* type = new T_Symbol_Type;
        // If the count of NUL bytes has grown once the record is read, the record touched a zeroed
        // stretch.
        const qint64 zeroed = F.NulBytes();
        const bool read = type->Serialize(F, false) && F.NulBytes() == zeroed;
        // A definition a zeroed part of the file reached is passed over
        // (and counted with that part); any other that cannot be read
        // fails the section.
        if (!read && F.NulBytes() == zeroed) {
            delete type;
            return false;
        }
        // The catalogue's own definition wins over the file's.
        const QString code = type->Code, codeUpper = code.toUpper();
        // For the global list the set gives the answer FindSymbolType would, without a search;
        // another list still has to ask the global one.
        const bool found = this == SymbolTypes ? exact.contains(code) : FindSymbolType(code) != nullptr;
        // With "Ab" in the list, "AB" from the file passes the exact test but is caught by the
        // upper-case one.
        if (!read || found || (!code.isEmpty() && upper.contains(codeUpper))) {
            delete type;
        } else {
            List.push_back(type);
            Changed();
            // Both sets must grow with the list, or a code repeated later in the file would be
            // added twice.
            exact.insert(code);
            upper.insert(codeUpper);
        }
        // Skips lines until the next symbol header or the start of another section; a file that
        // ends in between fails the read.
        for (bool next = false; !next;) {
            if (!F.ReadRawLine(line))
                return false;
            switch (HeaderReaderStep(F, line, T_Header_Line::Symbol, T_Header_Line::Lines)) {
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

bool T_Symbol_Type_List::SerializeCut(TTextFile& F, bool Write)
{
    if (Write)
        return true;
    std::string_view line;
    // The line that ends the loop has been consumed, so the caller cannot read it again.
    while (F.ReadRawLine(line) && line == "[Symbol]") {
        auto* type = new T_Symbol_Type;
        if (!type->Serialize(F, false)) {
            delete type;
            continue;
        }
        T_Symbol_Type* existing = FindSymbolType(type->Code);
        // FindSymbolType searches the global list, so the found type can be removed and freed here
        // only when this is that list. The replacement goes to the end.
        if (existing && OverrideCut && this == SymbolTypes) {
            Remove(existing);
            delete existing;
            existing = nullptr;
        } else if (existing) {
            delete type;
            continue;
        }
        // The test above was exact; Add also refuses a code that differs only in letter case.
        if (Add(type) < 0)
            delete type;
    }
    return true;
}

// Returns the first exact match by a linear search. Unlike FindType, it can find a type whose code
// is empty.
T_Symbol_Type* FindSymbolType(const QString& Code)
{
    if (!SymbolTypes)
        return nullptr;
    for (T_Symbol_Type* t : *SymbolTypes) {
        if (t->Code == Code)
            return t;
    }
    return nullptr;
}
