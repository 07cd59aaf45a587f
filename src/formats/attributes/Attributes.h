#pragma once
// Named attributes of map objects (values of exchange-format records). An
// attribute is a hidden text of the map: its AttrName names the attribute,
// its text is the value and its MasterID the NodeID of the object it
// belongs to, to whose chain of attached objects it also hangs.
//
// The look-ups by MasterID scan the map, unless an index scope is open:
// then they answer from an index of the map's texts built at the first
// look-up (the same texts, in the same order, as the scan finds), which
// SetAttribute keeps up to date. An export or import that asks for every
// object's attributes opens one for its run; nothing else may add,
// remove or re-attach texts while it is open.
#include <QString>
#include <vector>

class T_Node;
class T_Text;

// Every text of MapObjects that is an attribute (T_Text::isAttr) of the
// master, in map order. The list belongs to this unit: the next call
// refills it.
const std::vector<T_Text*>& AttributeTextsOf(int MasterID);

// Letter case aside, AttrName ends with Name and Name does not occur
// earlier in it; a one-letter Name stands for ":" and the letter.
bool AttrNameMatches(const QString& Name, const QString& AttrName);

// The first text of MapObjects (map order, hidden or not) of the master
// whose attribute name matches Name; nullptr when none.
T_Text* FindAttrText(int MasterID, const QString& Name);

// The first matching text among the objects attached to Node (the walk
// stops at an attached object that is no text), else FindAttrText.
T_Text* FindNodeAttr(T_Node* Node, const QString& Name);

// The value of Node's attribute: the text between "[" and "]" (or before
// "]"), the whole text when the brackets hold nothing, Default when the
// value is empty or there is no such attribute.
void GetAttrBracketValue(T_Node* Node, const QString& AttrName, const QString& Default, QString& Value);

// With Replace, the value of Node's attribute of that name changes in
// place (no undo record); otherwise, or when there is none, a new hidden
// attribute text is added to MapObjects and attached to Node. Nothing for
// a missing node or an empty name or value. Sets MapModified.
void SetAttribute(T_Node* Node, const QString& Name, const QString& Value, bool Replace);

// Fills the document's hook through which a node asks for its attribute
// values (T_Node::GetGesutType).
void InstallAttributeTexts();

// While one exists, AttributeTextsOf and FindAttrText answer from the
// index (see above). Scopes do not nest: an inner one shares the outer's.
class TAttributeIndexScope {
public:
    TAttributeIndexScope();
    ~TAttributeIndexScope();
    TAttributeIndexScope(const TAttributeIndexScope&) = delete;
    TAttributeIndexScope& operator=(const TAttributeIndexScope&) = delete;

private:
    bool owner_;
};
