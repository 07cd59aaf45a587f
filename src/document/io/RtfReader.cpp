/*
 * Turns a rich-text note into formatted paragraphs of a QTextDocument in one forward pass. Run
 * splits the bytes into braces, control words and plain characters; braces save and restore the
 * character state, while Apply changes it. Characters gather in pending_ under the format kept in
 * written_, and Flush inserts them at the cursor when that format changes or a paragraph or group
 * ends. Colours go into colors_ as the colour table is read, so the table has to come before the
 * text that uses it.
 */
#include "document/io/RtfReader.h"

#include "platform/Cp1250.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Groups nested deeper than this are read as if they were not nested:
// their state changes then stay. No real note comes near it.
constexpr std::size_t MaxDepth = 512;

// What a group's closing brace puts back: Run pushes a copy at "{" and restores it at "}". A
// nested group starts from its parent's values, so Skip set on a destination also covers the
// groups inside it.
struct CharState {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 24;
    int Color = 0;
    int UnicodeSkip = 1;
    bool Skip = false;        // inside a destination that is not shown
    bool ColorTable = false;  // inside \colortbl
};

// Destinations whose text is not part of the note.
bool IsHiddenDestination(std::string_view w)
{
    static constexpr std::string_view names[] = {
        "fonttbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "filetbl", "pntxta", "pntxtb", "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend", "objdata",
        "nonshppict", "shppict", "template", "userprops", "docvar", "mmathPr", "xe", "tc", "field0"};
    return std::find(std::begin(names), std::end(names), w) != std::end(names);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    Reader(const QByteArray& rtf, QTextDocument& doc)
        : data_(rtf.constData(), std::size_t(rtf.size()))
        , doc_(doc)
        , cursor_(&doc)
    {
    }

    void Run()
    {
        doc_.clear();
        cursor_ = QTextCursor(&doc_);
        // insertBlock formats the blocks it adds; the first block exists already and gets its
        // format here.
        cursor_.setBlockFormat(block_);
        while (pos_ < data_.size()) {
            const char c = data_[pos_++];
            if (c == '{') {
                Flush();
                // With 514 open braces, 512 states are pushed and overflow_ reaches 2; the first
                // two closing braces then just lower overflow_, so later ones still meet their own
                // saved state.
                if (stack_.size() < MaxDepth)
                    stack_.push_back(state_);
                else
                    ++overflow_;
                continue;
            }
            if (c == '}') {
                Flush();
                if (overflow_ > 0) {
                    --overflow_;
                } else if (!stack_.empty()) {
                    // Must run before state_ is restored, because it looks at state_.ColorTable;
                    // it stores a last colour that had no closing ";".
                    EndColorEntry(true);
                    state_ = stack_.back();
                    stack_.pop_back();
                    if (stack_.empty())
                        break; // the end of the outer group ends the note
                }
                pendingSkip_ = 0;
                continue;
            }
            if (c == '\\') {
                ControlWord();
                continue;
            }
            // Bare line ends in the source are no text, and passing them over here keeps them from
            // using up pendingSkip_.
            if (c == '\r' || c == '\n')
                continue;
            if (state_.ColorTable) {
                if (c == ';')
                    EndColorEntry(false);
                continue;
            }
            if (c == '\t') {
                Text(QStringLiteral("\t"));
                continue;
            }
            Byte(c);
        }
        Flush();
    }

private:
    // The skip count comes before the Skip test, so a replacement character is used up even in a
    // hidden group. A \'hh pair arrives here as one byte and counts as one.
    void Byte(char c)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (state_.Skip)
            return;
        SyncWritten();
        // Windows-1250 for every 8-bit byte, as the notes were written.
        pending_.append(cp1250::decode(&c, 1));
    }

    void Text(const QString& s)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (state_.Skip)
            return;
        SyncWritten();
        pending_.append(s);
    }

    // Uses written_, not state_: by now state_ may already hold the format of the text to come.
    // Half-points become points here, 24 giving 12 pt. Colour 0, an index outside the table or an
    // entry without components leaves the foreground unset.
    void Flush()
    {
        if (pending_.isEmpty())
            return;
        QTextCharFormat f;
        f.setFontWeight(written_.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(written_.Italic);
        f.setFontUnderline(written_.Underline);
        f.setFontPointSize(std::clamp(written_.HalfPoints, 2, 3276) / 2.0);
        if (written_.Color > 0 && written_.Color < int(colors_.size()) && colors_[std::size_t(written_.Color)].isValid())
            f.setForeground(colors_[std::size_t(written_.Color)]);
        cursor_.insertText(pending_, f);
        pending_.clear();
    }

    // Applies to the whole current paragraph, text already inserted included, and stays in block_
    // for the paragraphs that follow until \pard or another alignment word.
    void SetBlockAlignment(Qt::Alignment a)
    {
        block_.setAlignment(a);
        cursor_.setBlockFormat(block_);
    }

    void Paragraph()
    {
        // The collected text belongs to the paragraph being ended, so it is inserted before the
        // new block is.
        Flush();
        if (state_.Skip)
            return;
        cursor_.insertBlock(block_);
    }

    // Called at each ";" and at the group's end. For "\colortbl;\red255\green0\blue0;" the first
    // ";" stores an invalid colour as entry 0 and the second stores red as entry 1, which \cf1
    // picks. The closing brace then finds no component touched and adds nothing.
    void EndColorEntry(bool groupEnd)
    {
        if (!state_.ColorTable)
            return;
        if (groupEnd && !colorTouched_)
            return;
        colors_.push_back(colorTouched_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorTouched_ = false;
    }

    void ControlWord()
    {
        if (pos_ >= data_.size())
            return;
        const char c = data_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < data_.size() && IsLetter(data_[pos_]) && pos_ - start < 32)
            ++pos_;
        const std::string_view word = data_.substr(start, pos_ - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        // A "-" is a sign only when a digit follows; otherwise it is left to be read as text.
        if (pos_ < data_.size() && data_[pos_] == '-' && pos_ + 1 < data_.size() && IsDigit(data_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < data_.size() && IsDigit(data_[pos_])) {
            // Ten digits at most enter the value, which keeps it well inside long long; further
            // digits are still consumed so that they do not show up as text.
            if (digits < 10)
                param = param * 10 + (data_[pos_] - '0');
            ++digits;
            ++pos_;
            hasParam = true;
        }
        if (negative)
            param = -param;
        // One space ends the control word and is not text; a second one would be.
        if (pos_ < data_.size() && data_[pos_] == ' ')
            ++pos_;
        Apply(word, hasParam, param);
    }

    void ControlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Text(QString(QChar::fromLatin1(c)));
            return;
        case '~':
            Text(QString(QChar::Nbsp));
            return;
        case '_':
            Text(QString(QChar(0x2011)));
            return;
        case '-':
            return; // optional hyphen
        case '*':
            state_.Skip = true;
            return;
        case '\r':
        case '\n':
            if (pendingSkip_ == 0)
                Paragraph();
            return;
        case '\'': {
            if (pos_ + 2 > data_.size())
                return;
            const int h = HexDigit(data_[pos_]), l = HexDigit(data_[pos_ + 1]);
            // pos_ has not moved yet, so characters that are no hex pair are read again as
            // ordinary input. A valid pair such as b3 gives 11 * 16 + 3 = 179, the Windows-1250
            // code of "ł".
            if (h < 0 || l < 0)
                return;
            pos_ += 2;
            if (state_.ColorTable)
                return;
            Byte(char(h * 16 + l));
            return;
        }
        default:
            return;
        }
    }

    void Apply(std::string_view w, bool hasParam, long long p)
    {
        // For the switches: "\b" and "\b1" turn bold on, "\b0" turns it off.
        const bool on = !hasParam || p != 0;
        if (w == "colortbl") {
            state_.ColorTable = true;
            // ColorTable stops raw bytes and control words; Skip is needed too, since symbols such
            // as "\~" still go to Text.
            state_.Skip = true;
            return;
        }
        if (state_.ColorTable) {
            const int v = int(std::clamp<long long>(p, 0, 255));
            if (w == "red")
                red_ = v, colorTouched_ = true;
            else if (w == "green")
                green_ = v, colorTouched_ = true;
            else if (w == "blue")
                blue_ = v, colorTouched_ = true;
            return;
        }
        if (IsHiddenDestination(w)) {
            // Holds until the closing brace restores the state saved at the group's start.
            state_.Skip = true;
            return;
        }
        if (w == "bin") {
            // Binary data: its bytes are no text and no control words.
            Flush();
            // The length is limited to the bytes left, so a wrong count cannot move pos_ past the
            // end; a negative one skips nothing.
            const long long n = std::clamp<long long>(p, 0, (long long)(data_.size() - pos_));
            pos_ += std::size_t(n);
            return;
        }
        if (w == "u") {
            if (!hasParam)
                return;
            // The parameter may be written as a signed 16-bit number: -3 stands for 65533. What is
            // still out of range becomes U+FFFD.
            long long code = p < 0 ? p + 65536 : p;
            if (code < 0 || code > 0x10FFFF)
                code = 0xFFFD;
            const char32_t ch = char32_t(code);
            Text(QString::fromUcs4(&ch, 1));
            pendingSkip_ = state_.UnicodeSkip;
            return;
        }
        if (w == "uc") {
            state_.UnicodeSkip = int(std::clamp<long long>(p, 0, 16));
            return;
        }
        if (w == "par" || w == "sect" || w == "page") {
            Paragraph();
            return;
        }
        if (w == "line") {
            Text(QString(QChar::LineSeparator));
            return;
        }
        if (w == "tab") {
            Text(QStringLiteral("\t"));
            return;
        }
        if (w == "emdash")
            return Text(QString(QChar(0x2014)));
        if (w == "endash")
            return Text(QString(QChar(0x2013)));
        if (w == "bullet")
            return Text(QString(QChar(0x2022)));
        if (w == "lquote")
            return Text(QString(QChar(0x2018)));
        if (w == "rquote")
            return Text(QString(QChar(0x2019)));
        if (w == "ldblquote")
            return Text(QString(QChar(0x201C)));
        if (w == "rdblquote")
            return Text(QString(QChar(0x201D)));
        if (w == "pard") {
            Flush();
            block_ = QTextBlockFormat();
            SetBlockAlignment(Qt::AlignLeft);
            return;
        }
        if (w == "ql")
            return SetBlockAlignment(Qt::AlignLeft);
        if (w == "qc")
            return SetBlockAlignment(Qt::AlignHCenter);
        if (w == "qr")
            return SetBlockAlignment(Qt::AlignRight);
        if (w == "qj")
            return SetBlockAlignment(Qt::AlignJustify);

        CharState next = state_;
        if (w == "plain") {
            next.Bold = next.Italic = next.Underline = false;
            next.HalfPoints = 24;
            next.Color = 0;
        } else if (w == "b") {
            next.Bold = on;
        } else if (w == "i") {
            next.Italic = on;
        } else if (w == "ul") {
            next.Underline = on;
        } else if (w == "ulnone") {
            next.Underline = false;
        } else if (w == "fs") {
            next.HalfPoints = hasParam && p > 0 ? int(std::min<long long>(p, 3276)) : 24;
        } else if (w == "cf") {
            // The limit makes the cast to int safe; whether the table has such an entry is checked
            // in Flush.
            next.Color = int(std::clamp<long long>(p, 0, 1 << 20));
        } else {
            return;
        }
        // Nothing is flushed here: SyncWritten compares the states when the next character
        // arrives, so changes with no text between them cost no insertion.
        state_ = next;
    }

    // Text collects while the character format stays; a change writes
    // what was collected in its own format first.
    void SyncWritten()
    {
        // Compares the fields Flush turns into a format; a new format field has to be added in
        // both places.
        if (written_.Bold != state_.Bold || written_.Italic != state_.Italic || written_.Underline != state_.Underline
            || written_.HalfPoints != state_.HalfPoints || written_.Color != state_.Color) {
            Flush();
            written_ = state_;
        }
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // A view of the caller's bytes, not a copy: the QByteArray must outlive the Reader and stay
    // unchanged during Run.
    std::string_view data_;
    std::size_t pos_ = 0;
    QTextDocument& doc_;
    QTextCursor cursor_;
    QTextBlockFormat block_;
    CharState state_;
    // The format of the characters in pending_.
    CharState written_;
    std::vector<CharState> stack_;
    int overflow_ = 0;
    int pendingSkip_ = 0;
    QString pending_;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorTouched_ = false;
};

} // namespace

void RtfToTextDocument(const QByteArray& Rtf, QTextDocument& Doc)
{
    Reader(Rtf, Doc).Run();
}

QString RtfPlainText(const QByteArray& Rtf)
{
    QTextDocument doc;
    RtfToTextDocument(Rtf, doc);
    // toPlainText turns the line separators of \line into line feeds and no-break spaces into
    // ordinary ones.
    return doc.toPlainText();
}
