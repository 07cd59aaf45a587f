#include "formats/attributes/Attributes.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Ttext.h"

#include <cstdlib>
#include <unordered_map>

namespace {

std::vector<T_Text*>& TextsList()
{
    static std::vector<T_Text*> list;
    return list;
}

// The texts of the map by MasterID, in map order.
struct TAttrIndex {
    bool Built = false;
    std::unordered_map<int, std::vector<T_Text*>> ByMaster;

    void Build()
    {
        ByMaster.clear();
        if (MapObjects) {
            for (T_Node* n : *MapObjects) {
                if (n && n->TypeTag() == otText) {
                    auto* t = static_cast<T_Text*>(n);
                    ByMaster[t->MasterID].push_back(t);
                }
            }
        }
        Built = true;
    }
    const std::vector<T_Text*>* Of(int MasterID)
    {
        if (!Built)
            Build();
        auto it = ByMaster.find(MasterID);
        return it == ByMaster.end() ? nullptr : &it->second;
    }
};

TAttrIndex* ActiveIndex = nullptr;

// Calls f for every text of the master in map order until it answers true.
template <class F>
void ForTextsOf(int MasterID, F f)
{
    if (ActiveIndex) {
        if (const auto* texts = ActiveIndex->Of(MasterID)) {
            for (T_Text* t : *texts)
                if (f(t))
                    return;
        }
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

bool AttrNameMatches(const QString& Name, const QString& AttrName)
{
    QString name = Name.toUpper();
    const QString attr = AttrName.toUpper();
    if (name.isEmpty())
        return false;
    if (name.size() == 1)
        name.prepend(QLatin1Char(':'));
    const qsizetype p = attr.indexOf(name);
    return p >= 0 && p == std::abs(attr.size() - name.size());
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
            ActiveIndex->ByMaster[t->MasterID].push_back(t);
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
