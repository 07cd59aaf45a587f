#pragma once
// The program's decimal separator for numbers shown to and typed by the
// user. Files always carry '.': every reader and writer switches to '.'
// while it works and switches back afterwards.
#include <QChar>

QChar GetDecimalSeparator();
// Sets the current separator without touching the remembered one (start-up
// takes the user's locale).
void SetDecimalSeparator(QChar ch);
// With a character other than 0: remember the current separator in the one
// slot and make ch current. With 0: make the remembered one current again.
// The slot holds a single value, so calls do not nest.
void SwitchDecimalSeparator(QChar ch);

// RAII form of the '.' / 0 pair for readers and writers.
class DotSeparatorScope {
public:
    DotSeparatorScope() { SwitchDecimalSeparator(QLatin1Char('.')); }
    ~DotSeparatorScope() { SwitchDecimalSeparator(QChar(0)); }
    DotSeparatorScope(const DotSeparatorScope&) = delete;
    DotSeparatorScope& operator=(const DotSeparatorScope&) = delete;
};
