#pragma once
// The lines of a record-structured exchange file (GEO-MAP, TANGO) as their
// readers take them: the line that ends a record is given back to be read
// again as the start of the next, lines are counted for the messages, and
// the line the file was cut in is known.
#include "document/io/ExchangeFile.h"
#include "document/io/TextFile.h"

#include <string>
#include <string_view>

class TExchangeLines {
public:
    explicit TExchangeLines(TTextFile& F) : F_(F) {}

    // The next line (the one given back, when there is one); false at the
    // end of the file.
    bool NextLine()
    {
        if (back_) {
            back_ = false;
            return true;
        }
        std::string_view raw;
        if (!F_.ReadRawLine(raw))
            return false;
        line_.assign(raw);
        ++number_;
        cut_ = LineCutAtEnd(F_, raw);
        return true;
    }
    // The current line is read again by the next NextLine.
    void PushBack() { back_ = true; }
    bool PushedBack() const { return back_; }

    const std::string& Line() const { return line_; }
    // The current line's number in the file, from 1.
    long Number() const { return number_; }
    // The current line is where the file breaks off: what it holds may be
    // cut anywhere.
    bool Cut() const { return cut_; }

private:
    TTextFile& F_;
    std::string line_;
    long number_ = 0;
    bool back_ = false;
    bool cut_ = false;
};
