#include "document/Tstlist.h"

#include "document/Globals.h"
#include "document/TextFile.h"
#include "document/render/View.h"

#include <QSet>
#include <algorithm>

std::function<void(T_Symbol_Type_List&, const QString&)> T_Symbol_Type_List::TableLoader;

T_Symbol_Type::T_Symbol_Type(const QString& Code0, const QString& Name0, const QString& Desc0, bool Rotate0,
                             double Width0)
    : Code(Code0)
    , Name(Name0)
    , Desc(Desc0)
    , Rotate(Rotate0)
    , Width(Width0)
{
}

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
    Rotate = F.ReadRawLine(rotate) && rotate == "True";
    double w = 0;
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
    return Count() - 1;
}

int T_Symbol_Type_List::Remove(T_Symbol_Type* Item)
{
    const auto it = std::find(List.begin(), List.end(), Item);
    if (it == List.end())
        return -1;
    const int index = int(it - List.begin());
    List.erase(it);
    return index;
}

void T_Symbol_Type_List::RemoveList()
{
    while (!List.empty()) {
        delete List.back();
        List.pop_back();
    }
}

bool T_Symbol_Type_List::GetDescription(const QString& Code, QString& Desc, bool& Rotate, double& Width) const
{
    Desc.clear();
    Rotate = false;
    Width = 0;
    if (Code.isEmpty())
        return false;
    const QString upper = Code.toUpper();
    for (const T_Symbol_Type* t : List) {
        if (t->Code.toUpper() == upper) {
            Desc = t->Desc;
            Rotate = t->Rotate;
            Width = t->Width;
            return true;
        }
    }
    return false;
}

void T_Symbol_Type_List::Load(const QString& FileName)
{
    if (TableLoader)
        TableLoader(*this, FileName);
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
    std::string_view line;
    if (!F.ReadRawLine(line) || line != "[Symbol]")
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
        if (!type->Serialize(F, false)) {
            delete type;
            return false;
        }
        // The catalogue's own definition wins over the file's.
        const QString code = type->Code, codeUpper = code.toUpper();
        const bool found = this == SymbolTypes ? exact.contains(code) : FindSymbolType(code) != nullptr;
        if (found || (!code.isEmpty() && upper.contains(codeUpper))) {
            delete type;
        } else {
            List.push_back(type);
            exact.insert(code);
            upper.insert(codeUpper);
        }
        for (;;) {
            if (!F.ReadRawLine(line))
                return false;
            if (line == "[LINES]")
                return true;
            if (line == "[Symbol]")
                break;
        }
    }
}

bool T_Symbol_Type_List::SerializeCut(TTextFile& F, bool Write)
{
    if (Write)
        return true;
    std::string_view line;
    while (F.ReadRawLine(line) && line == "[Symbol]") {
        auto* type = new T_Symbol_Type;
        if (!type->Serialize(F, false)) {
            delete type;
            continue;
        }
        T_Symbol_Type* existing = nullptr;
        for (T_Symbol_Type* t : List) {
            if (t->Code == type->Code) {
                existing = t;
                break;
            }
        }
        if (existing && OverrideCut) {
            Remove(existing);
            delete existing;
            existing = nullptr;
        }
        if (existing || Add(type) < 0)
            delete type;
    }
    return true;
}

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
