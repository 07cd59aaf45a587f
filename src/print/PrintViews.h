#pragma once
// Print views: named sets of the print dialog's settings (print origin,
// rotation, the map window, paper orientation), kept in a table of the
// dialog and written to and read from a small text file (the map save
// writes them beside the map as widoki.txt, or in the user's data folder
// when the map's folder may not be written).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

struct TPrintView {
    QString Name;            // at most 100 characters
    double X = 0, Y = 0;     // the print origin
    double minx = 0, miny = 0, maxx = 0, maxy = 0; // MapViewport's window
    double Rotation = 0;     // grads
    bool Portrait = false;
    bool operator==(const TPrintView&) const = default;
};

// The table holds this many views; a further definition is refused.
constexpr int MaxPrintViews = 50;
constexpr int MaxPrintViewName = 100;

inline const QString PrintViewsFullMessage =
    QStringLiteral("Zapamiętano już %1 widoków; nowego widoku nie można dodać").arg(MaxPrintViews);

// A real in the views file's form: 23 characters, a blank or a minus, one
// digit, a point, 14 digits, "E", the exponent's sign and four digits
// (" 5.73984725000000E+0006").
QString FormatViewReal(double Value);

class TPrintViews {
public:
    int ViewsCntr() const { return count_; }
    const TPrintView& View(int Index) const { return tab_[std::size_t(Index)]; }
    // Adds a view (its name cut to 100 characters); false, with the table
    // unchanged, when it holds MaxPrintViews already.
    bool Add(TPrintView View);
    void ClearViews() { count_ = 0; }
    // The names in table order, as the choice dialog lists them (a ';'
    // would split a name, an empty one would vanish).
    QStringList Names() const;

    // The views file (CR LF lines, names in Windows-1250).
    QByteArray ToBytes() const;
    // Writes the views file through the atomic writer; with no view
    // nothing is written and an old file stays. False (Error says why)
    // when the file could not be written.
    bool SaveView(const QString& FileName, QString* Error = nullptr) const;

    enum class TLoad { Loaded, NotViews, Bad };
    // Reads a views file's bytes. A first line other than "[VIEWS]" is
    // NotViews; a count that is no number, negative or above 50, a real
    // that is no number, or an end before the last view is Bad (Error
    // says why). The table changes only when Loaded.
    TLoad LoadFromBytes(const QByteArray& Bytes, QString* Error = nullptr);
    // The same for a file; a file that cannot be read is Bad.
    TLoad LoadViews(const QString& FileName, QString* Error = nullptr);

private:
    std::array<TPrintView, MaxPrintViews> tab_{};
    int count_ = 0;
};
