#pragma once
// The exports of the chosen points: a text file laid out by a format and a
// control string ("%s %s %s %s" with "nxyh"), and the Zentrix point table.
#include <QString>
#include <QStringList>
#include <vector>

class T_Free_Point;
class T_Point_Table;

// The value slots of one exported line.
constexpr int ExportSlotCount = 10;

// A user's format for string arguments only: '%s' with the flags "-+ #0"
// (only '-' changes a string: it aligns left), a width and a precision in
// digits, and "%%". Anything else ('%d', '*', a lone '%') or more than
// ExportSlotCount conversions makes the format invalid. The format never
// reaches printf.
class TSlotFormat {
public:
    // False when the format is not valid; Error() then says why.
    bool Parse(const QString& Format);
    // The line with the slots as arguments in order (slots past the last
    // conversion are not used).
    QString Apply(const QStringList& Slots) const;
    // The same line appended to Line.
    void AppendTo(const QStringList& Slots, QString& Line) const;
    const QString& Error() const { return error_; }

private:
    struct Piece {
        QString Literal; // text before the conversion
        bool Conversion = false;
        bool Left = false;
        int Width = 0;
        int Precision = -1;
    };
    std::vector<Piece> pieces_;
    QString error_;
};

enum class TExportResult {
    Nothing,        // no chosen point with a number: no file at all
    Written,        // every point line and the closing line
    ControlEnded,   // a character outside "nxyhk": the lines before it
    FormatError,    // the format does not fit string arguments
    ControlTooLong, // more letters than slots: refused, no file made
    WriteError,     // the file could not be written; the old one stays
};

struct TExportOutcome {
    TExportResult Result = TExportResult::Nothing;
    int PointLines = 0;
    QString Error; // what the user is told for the last three results
};

// The text export of Points in order (ExpGenericFile). A point without a
// number is not written. Per point, each letter of Ctrl fills the slot of
// its position: n the number, x and y the coordinates with Cfg.ndigXY
// decimals, h the height with one decimal more than Cfg.ndigH, k the code;
// the first ',' of a slot becomes '.'. A format with fewer '%' than Ctrl
// has letters gets " %s" for each missing one. Before and After, when not
// empty, are the first and last lines. Lines are Windows-1250 with CR LF;
// the file is written through the atomic writer, and what the export
// wrote before it stopped (control ended, format error) is kept. The
// numbers use the current decimal separator: the callers set '.'.
TExportOutcome ExpGenericFile(const std::vector<T_Free_Point*>& Points, const QString& FileName, QString Fmt,
                              const QString& Ctrl, const QString& Before, const QString& After);

// The user's message for an outcome, empty when there is nothing to say
// (Nothing says that no file was written, NothingToWriteText).
QString ExportOutcomeMessage(const TExportOutcome& Outcome, const QString& FileName);
// Why an export of the chosen points wrote nothing: none with a number.
QString NoPointToWrite();
// The same said of the point table Table, which is left as it was.
QString NoPointsToTableText(const QString& Table);

// Writes every point with a number into the table of Tb.DatabaseName
// (StorePointInTable, the same-number question included), in order, as
// one write of the table; the table is closed afterwards. The number of
// points given to the table, -1 when the table could not be opened or
// written (Error says why).
int WritePointsToTable(T_Point_Table& Tb, const std::vector<T_Free_Point*>& Points, QString& Error);

// ExportZentrix: WritePointsToTable with the user's messages ("Najpierw
// podłącz tabelę - menu Punkty->Tabela " without a table or when it does
// not open, "Zapisano N punktów" after the write; NoPointsToTableText,
// the table untouched, when no chosen point has a number). The number
// written, -1 on failure.
int ExportZentrix(T_Point_Table& Tb, const std::vector<T_Free_Point*>& Points);
