#pragma once
// The symbol catalogue: the symbol types that map symbols refer to by code,
// each with a name, a drawing definition, a rotation flag and a pen width.
// SymbolTypes is the one instance; it travels with the map in the map
// file's [SYMBOLS] section.
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class TTextFile;

class T_Symbol_Type {
public:
    T_Symbol_Type() = default;
    T_Symbol_Type(const QString& Code0, const QString& Name0, const QString& Desc0, bool Rotate0, double Width0);

    QString Code;
    QString Name;
    QString Desc;
    bool Rotate = false;
    double Width = 0;

    // One [Symbol] record. Writing puts out the tag line too; reading
    // starts after it and fails only on a width that is no number.
    bool Serialize(TTextFile& F, bool Write);
};

class T_Symbol_Type_List {
public:
    T_Symbol_Type_List() = default;
    ~T_Symbol_Type_List();
    T_Symbol_Type_List(const T_Symbol_Type_List&) = delete;
    T_Symbol_Type_List& operator=(const T_Symbol_Type_List&) = delete;

    // When a map is inserted, its types replace catalogue types of the same
    // code.
    bool OverrideCut = false;

    int Count() const { return int(List.size()); }
    // nullptr outside 0..Count-1.
    T_Symbol_Type* GetItems(int Index) const;
    // -1 (and the item stays the caller's) for nullptr or a code the list
    // already holds, letter case ignored; otherwise appends and returns the
    // index.
    int Add(T_Symbol_Type* Item);
    // Takes the item out without freeing it; its former index, -1 when it
    // was not in the list.
    int Remove(T_Symbol_Type* Item);
    // Frees every type, last to first.
    void RemoveList();
    // The drawing look-up: the first type whose code equals Code without
    // regard to letter case. Desc, Rotate and Width are cleared first.
    bool GetDescription(const QString& Code, QString& Desc, bool& Rotate, double& Width) const;
    // The type GetDescription finds, nullptr when none. Found through an
    // index by upper-cased code, not by walking the list.
    T_Symbol_Type* FindType(const QString& Code) const;
    // Appends the types of a symbol table. The table reader registers
    // TableLoader; without it nothing is added.
    // The table is read from the SYMBOLE folder (letter case ignored,
    // ".DB" optional); a table that is missing or lacks one of the fields
    // Code, Name, Desc, Rotate, Width gives way to "sk1_500.db", and when
    // that fails too nothing is added. Repeated codes stay repeated.
    void Load(const QString& FileName);
    // Replaces the table reader (tests); unset, Load reads Paradox tables.
    static std::function<void(T_Symbol_Type_List& List, const QString& FileName)> TableLoader;
    // The catalogue of another table (a new scale or family): the table's
    // types replace the list, and the types the list held whose code the
    // table lacks (those the map brought in its [SYMBOLS] section) stay
    // behind them, so that the next save still writes them.
    void Reload(const QString& FileName);

    // The [SYMBOLS] section. Reading starts after the section's tag line
    // and ends after the "[LINES]" line (or after a first line that is no
    // "[Symbol]"); false when a record is bad or the file ends inside the
    // section.
    bool Serialize(TTextFile& F, bool Write);
    // The [SYMBOLS] section of a map being inserted: new codes are added;
    // a code present already is replaced by the inserted type only under
    // OverrideCut (the replaced type is freed). Ends after the first line
    // that is no "[Symbol]"; always true. Writing does nothing.
    bool SerializeCut(TTextFile& F, bool Write);

    // Bumped by every change of any catalogue's list (never by edits of a
    // type's fields): a type found under the same generation is still
    // alive and still the first of its code.
    static unsigned Generation() { return generation_; }

    std::vector<T_Symbol_Type*>::const_iterator begin() const { return List.begin(); }
    std::vector<T_Symbol_Type*>::const_iterator end() const { return List.end(); }

private:
    void Changed();

    std::vector<T_Symbol_Type*> List;
    // Upper-cased code to the first type of that code; rebuilt on demand
    // after a change.
    mutable QHash<QString, T_Symbol_Type*> index_;
    mutable bool indexValid_ = false;
    static unsigned generation_;
};

// The folder of the symbol tables (SYMBOLE beside the program).
QString SymbolTablesFolder();

// The merge look-up: the first type of SymbolTypes whose code equals Code
// exactly, letter case included; nullptr when none.
T_Symbol_Type* FindSymbolType(const QString& Code);
