#pragma once
// Text, number and path helpers used all over the program: the tokenizer of
// the file readers, point-number arithmetic and filters, wildcard matching,
// names safe for DXF, text sizes on the map and the program's folders.
#include "platform/Font.h"

#include <QChar>
#include <QString>
#include <bitset>
#include <initializer_list>
#include <string_view>

// A set of delimiter characters in the 8-bit range (code points 0..255).
// Characters above 255 are never members, so Polish letters decoded from
// Windows-1250 never delimit.
class TCharSet {
public:
    TCharSet() = default;
    TCharSet(const char* latin1);           // every byte of the string
    TCharSet(const QString& chars);         // characters above 255 ignored
    TCharSet(std::initializer_list<char> chars);

    bool Contains(QChar c) const { return c.unicode() < 256 && bits_.test(c.unicode()); }
    bool Empty() const { return bits_.none(); }
    TCharSet& Add(QChar c);
    TCharSet& Remove(QChar c);

private:
    std::bitset<256> bits_;
};

// A tokenizer over a buffer it keeps between calls. NextToken below works on
// the one program-wide instance; code that splits while a caller may be
// splitting too uses an instance of its own.
class TTokenizer {
public:
    // A non-empty Text replaces the buffer, an empty one continues it. Token
    // is the text before the first delimiter (the whole rest when there is
    // none), and the token and its delimiter leave the buffer. With the space
    // among the delimiters, leading spaces are skipped and, after a space
    // delimiter, the spaces and one delimiter that follow it go too, so
    // "a , b" split at " ," gives a and b. An exhausted buffer gives an
    // empty Token. With an empty Text and an empty set, Token is the
    // delimiter that ended the previous token (empty when none did).
    void Next(const QString& Text, const TCharSet& Delimiters, QString& Token);
    const QString& Buffer() const { return buffer_; }
    void Clear();

private:
    QString buffer_;
    QChar delimiter_; // null when the last token ended at the buffer's end
};

// The program-wide tokenizer (readers of symbol definitions, fonts, recoding
// tables and exchange files).
void NextToken(const QString& Text, const TCharSet& Delimiters, QString& Token);

// The program's folder, without a trailing separator.
QString ExeDirectory();
// Removes the leading spaces (not tabs) of S and returns the result.
QString TrimLeadingSpaces(QString& S);
QString StripSpacesAndTabs(const QString& S);
QString RemoveCharacter(const QString& S, QChar C);
bool IsDigitChar(QChar C);

// Spaces and tabs removed, the first ',' taken as '.', then read as a
// decimal number; 0 for anything that is not a finite number. The bytes
// form reads a line of a file as it stands (no copy of a locale, no
// decoding).
double ParseReal(const QString& S);
double ParseReal(std::string_view S);

// The next point number: P007 -> P008, 009 -> 0010, 12a -> 13a, y -> z.
// Numbers without digits, with a ',' before the last digits, whose digits do
// not fit an int, or whose last group is zeros followed by other characters
// come back unchanged. Increment false counts down, not below 0.
QString NextPointNumber(const QString& Number, bool Increment);
// By leading number first, then by the text (Windows-1250 byte order):
// 1, 0 or -1.
int ComparePointNumbers(const QString& A, const QString& B);
// Filter: comma-separated items, each a point number or a range "from to";
// an empty filter accepts every number.
bool PointNumberMatches(const QString& Number, const QString& Filter);
// Case-sensitive match with '*' (any run) and '?' (one character); an empty
// pattern matches everything.
bool WildcardMatch(const QString& Text, const QString& Pattern);
// Letters, digits, '$', '-', '_' kept, Polish letters without their marks,
// every other character '_'; at most 31 characters.
QString DxfSafeName(const QString& Name);

// Width and height of Text in Font on the screen, in terrain metres at the
// map scale 1:Scale.
double TextWidthOnMap(const TFont& Font, int Scale, const QString& Text);
double TextHeightOnMap(const TFont& Font, int Scale, const QString& Text);

// Keeps the event loop running for Ms milliseconds.
void WaitMilliseconds(int Ms);

// A new empty file "BMP*.tmp" in the system's temporary folder (created so
// the name stays ours); MapsFilePath("~BMP0000") when that fails.
QString TempBitmapFileName();

// A file of the program's MAPY or SYMBOLE folder, found without regard to
// letter case; an empty Name gives the folder. A user's writable copy wins
// over the shipped one; a missing file is placed in the writable folder.
QString MapsFilePath(const QString& Name);
QString SymbolsFilePath(const QString& Name);
