#pragma once
// The line-type catalogue: for each line code a name shown to the user and
// a dash pattern (empty when the code is drawn by its K-1 signature). It is
// loaded from the line tables in LINIE and travels with the map in its
// [LINES] section.
#include <QString>
#include <vector>

class TTextFile;

class T_Line_Type {
public:
    T_Line_Type(int Code0, const QString& Name0, const QString& Desc0);

    int Code;
    QString Name;
    QString Desc; // dash pattern in tenths of a millimetre on paper

    // One "[Line]" record. Writing puts out the tag, the code, the name and
    // the pattern; reading starts after the tag. False when the file fails
    // or ends inside the record, or the code is not a whole number.
    bool Serialize(TTextFile& F, bool Write);
};

class T_Line_Type_List {
public:
    T_Line_Type_List() = default;
    ~T_Line_Type_List();
    T_Line_Type_List(const T_Line_Type_List&) = delete;
    T_Line_Type_List& operator=(const T_Line_Type_List&) = delete;

    // While a map is inserted, a type read from it replaces a catalogue
    // type of the same code.
    bool OverrideCut = false;

    // Appends the types of a line table of the LINIE folder ("LK1.DB",
    // "lrm500", ...); when that table cannot be opened, "lk1.db" is tried.
    // False, with the table's error in *Error, when neither opens; the
    // catalogue then gains nothing. Codes are not checked for repeats.
    bool Load(const QString& FileName, QString* Error = nullptr);
    // Frees every type, last to first.
    void RemoveList();

    // The pattern of the first type with the code; false (Desc untouched)
    // when there is none.
    bool GetDescription(int Code, QString& Desc) const;
    // The name of the first type with the code; empty when none.
    QString GetComment(int Code) const;
    // The first type with the code, nullptr when none.
    T_Line_Type* FindLineType(int Code) const;

    // Rebuilds LineTypeBitmaps: one 100 by 14 preview per type in
    // catalogue order, drawn with the screen viewport's pixel sizes.
    void FillBitmaps() const;

    // The [LINES] section. Writing: the tag and every record; false when a
    // record fails. Reading (the tag already read): the file's types are
    // merged, a code the catalogue holds keeping the catalogue's type; true
    // at "[OBJECTS]", false at the end of the file or on a bad record.
    bool Serialize(TTextFile& F, bool Write);
    // The [LINES] section of a map being inserted: reading merges the
    // file's types (replacing those of equal code when OverrideCut is set)
    // up to the first line that is not "[Line]", which it consumes. Writing
    // does nothing.
    bool SerializeCut(TTextFile& F, bool Write);

    int Count() const { return int(List.size()); }
    // Appends (the list takes the type); returns its index.
    int Add(T_Line_Type* Item);
    // Takes the type out without freeing it; its former index, -1 when it
    // is not in the list.
    int Remove(T_Line_Type* Item);
    // nullptr outside 0..Count-1.
    T_Line_Type* GetItems(int Index) const;

    std::vector<T_Line_Type*>::const_iterator begin() const { return List.begin(); }
    std::vector<T_Line_Type*>::const_iterator end() const { return List.end(); }

private:
    std::vector<T_Line_Type*> List;
};

// The folder of the line tables: LINIE beside the program.
QString LineTablesFolder();
