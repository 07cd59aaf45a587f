#include "formats/attributes/Attributes.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<T_Text*>& TextsList()
{
    static std::vector<T_Text*> list;
    return list;
}

// Master -> first and last position of its texts: open addressing in one
// array, since an import adds a master for nearly every object it makes
// and a node per entry would cost an allocation each.
class TMasterEnds {
public:
    struct TSlot {
        int Master = 0;
        int First = -1; // -1: a free slot
        int Last = -1;
    };
    void Clear()
    {
        slots_.clear();
        used_ = 0;
    }
    // The slot of the master, nullptr when it has none.
    const TSlot* Find(int Master) const
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = Home(Master);; i = (i + 1) & (slots_.size() - 1)) {
            const TSlot& s = slots_[i];
            if (s.First < 0)
                return nullptr;
            if (s.Master == Master)
                return &s;
        }
    }
    // The master's slot, made with First and Last at Pos when new (Fresh).
    TSlot& Insert(int Master, int Pos, bool& Fresh)
    {
        if ((used_ + 1) * 4 > slots_.size() * 3)
            Grow();
        for (std::size_t i = Home(Master);; i = (i + 1) & (slots_.size() - 1)) {
            TSlot& s = slots_[i];
            if (s.First < 0) {
                s = {Master, Pos, Pos};
                ++used_;
                Fresh = true;
                return s;
            }
            if (s.Master == Master) {
                Fresh = false;
                return s;
            }
        }
    }

private:
    std::size_t Home(int Master) const
    {
        // Masters are random identities, but a spread keeps sequences apart.
        const std::uint64_t h = std::uint64_t(std::uint32_t(Master)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> 32) & (slots_.size() - 1);
    }
    void Grow()
    {
        std::vector<TSlot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
        for (const TSlot& s : old) {
            if (s.First < 0)
                continue;
            std::size_t i = Home(s.Master);
            while (slots_[i].First >= 0)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }
    std::vector<TSlot> slots_;
    std::size_t used_ = 0;
};

// The texts of the map by MasterID, in map order: one chain per master
// through a shared array, so a new attribute costs no allocation of its own.
struct TAttrIndex {
    bool Built = false;
    std::vector<T_Text*> Texts;
    std::vector<int> NextOf; // next text of the same master, -1 at the end
    TMasterEnds Ends;

    void Append(T_Text* t)
    {
        const int pos = int(Texts.size());
        Texts.push_back(t);
        NextOf.push_back(-1);
        bool fresh = false;
        TMasterEnds::TSlot& s = Ends.Insert(t->MasterID, pos, fresh);
        if (!fresh) {
            NextOf[std::size_t(s.Last)] = pos;
            s.Last = pos;
        }
    }
    void Build()
    {
        Texts.clear();
        NextOf.clear();
        Ends.Clear();
        if (MapObjects) {
            for (T_Node* n : *MapObjects)
                if (n && n->TypeTag() == otText)
                    Append(static_cast<T_Text*>(n));
        }
        Built = true;
    }
    // The position of the master's first text, -1 when none.
    int First(int MasterID)
    {
        if (!Built)
            Build();
        const TMasterEnds::TSlot* s = Ends.Find(MasterID);
        return s ? s->First : -1;
    }
};

TAttrIndex* ActiveIndex = nullptr;

// Calls f for every text of the master in map order until it answers true.
template <class F>
void ForTextsOf(int MasterID, F f)
{
    if (ActiveIndex) {
        for (int p = ActiveIndex->First(MasterID); p >= 0; p = ActiveIndex->NextOf[std::size_t(p)])
            if (f(ActiveIndex->Texts[std::size_t(p)]))
                return;
        return;
    }
    if (!MapObjects)
        return;
    for (T_Node* n : *MapObjects) {
        if (n && n->TypeTag() == otText) {
            auto* t = static_cast<T_Text*>(n);
            if (t->MasterID == MasterID && f(t))
                return;
        }
    }
}

} // namespace

TAttributeIndexScope::TAttributeIndexScope()
    : owner_(ActiveIndex == nullptr)
{
    if (owner_)
        ActiveIndex = new TAttrIndex;
}

TAttributeIndexScope::~TAttributeIndexScope()
{
    if (owner_) {
        delete ActiveIndex;
        ActiveIndex = nullptr;
    }
}

const std::vector<T_Text*>& AttributeTextsOf(int MasterID)
{
    std::vector<T_Text*>& list = TextsList();
    list.clear();
    ForTextsOf(MasterID, [&list](T_Text* t) {
        if (t->isAttr())
            list.push_back(t);
        return false;
    });
    return list;
}

namespace {

bool IsAscii(QStringView S)
{
    for (QChar c : S)
        if (c.unicode() >= 128)
            return false;
    return true;
}

} // namespace

bool AttrNameMatches(const QString& Name, const QString& AttrName)
{
    if (Name.isEmpty())
        return false;
    const char16_t colon[2] = {u':', Name.size() == 1 ? char16_t(Name[0].unicode()) : u' '};
    const QStringView name = Name.size() == 1 ? QStringView(colon, 2) : QStringView(Name);
    if (IsAscii(name) && IsAscii(AttrName)) {
        // Names of the exchange formats are plain letters: compared in
        // place, without upper-cased copies of every name looked at.
        const qsizetype p = QStringView(AttrName).indexOf(name, 0, Qt::CaseInsensitive);
        return p >= 0 && p == std::abs(AttrName.size() - name.size());
    }
    const QString upperName = name.toString().toUpper();
    const QString attr = AttrName.toUpper();
    const qsizetype p = attr.indexOf(upperName);
    return p >= 0 && p == std::abs(attr.size() - upperName.size());
}

T_Text* FindAttrText(int MasterID, const QString& Name)
{
    T_Text* found = nullptr;
    ForTextsOf(MasterID, [&](T_Text* t) {
        if (AttrNameMatches(Name, t->AttrName)) {
            found = t;
            return true;
        }
        return false;
    });
    return found;
}

T_Text* FindNodeAttr(T_Node* Node, const QString& Name)
{
    if (!Node)
        return nullptr;
    int walked = 0;
    for (T_Node* p = Node->Next; p && walked < 100000; p = p->Next, ++walked) {
        if (p->TypeTag() != otText)
            break;
        auto* t = static_cast<T_Text*>(p);
        if (AttrNameMatches(Name, t->AttrName))
            return t;
    }
    return FindAttrText(Node->NodeID, Name);
}

void GetAttrBracketValue(T_Node* Node, const QString& AttrName, const QString& Default, QString& Value)
{
    Value.clear();
    if (T_Text* t = FindNodeAttr(Node, AttrName))
        Value = t->Text;
    const qsizetype start = Value.indexOf(QLatin1Char('[')) + 1;
    const qsizetype close = Value.indexOf(QLatin1Char(']'));
    if (close >= 0 && start < close)
        Value = Value.mid(start, close - start);
    if (Value.isEmpty())
        Value = Default;
}

void SetAttribute(T_Node* Node, const QString& Name, const QString& Value, bool Replace)
{
    if (!Node || Name.isEmpty() || Value.isEmpty() || !MapObjects)
        return;
    T_Text* t = Replace ? FindAttrText(Node->NodeID, Name) : nullptr;
    if (t) {
        t->Text = Value;
        T_Object_List::Reshaped(*t);
    } else {
        t = new T_Text(Node->X, Node->Y, 0, 0, Cfg.SymbolNumberFont, Value, 0, clWhite);
        t->AttrName = Name.left(255);
        t->AttrVisible = 0;
        MapObjects->Add(t);
        Node->AddToList(t);
        if (ActiveIndex && ActiveIndex->Built)
            ActiveIndex->Append(t);
    }
    MapModified = true;
}

void InstallAttributeTexts()
{
    DocumentHooks().AttrBracketValue = [](T_Node& Node, const QString& AttrName, const QString& Default) {
        QString value;
        GetAttrBracketValue(&Node, AttrName, Default, value);
        return value;
    };
}
