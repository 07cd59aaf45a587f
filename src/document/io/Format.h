#pragma once
// Number formatting for the user (in the current decimal separator) and the
// other small helpers of the global-state module: leading point-number
// values, path splitting, file copying and the Yes/No question.
#include <QString>

// Value rounded to Digits decimals (a value within a few units in the last
// place of a midpoint counts as the midpoint, which goes to the even
// neighbour) and printed fixed-point with Digits decimals in the current
// decimal separator. Digits outside 0..18 are clamped.
QString FormatDecimals(int Digits, double Value);
// FormatDecimals with Cfg.ndigXY and Cfg.ndigH decimals.
QString FormatCoord(double Value);
QString FormatHeight(double Value);
// |A| (square metres) in the unit of Cfg.jedn_pol: "2.50 a", "0.0250 ha",
// else square metres with Cfg.ndigXY decimals and " m^2".
QString FormatArea(double A);

// The value of the digits that begin S (at most ten are looked at; when ten
// do not fit an int, nine are taken); 0 when S does not begin with a digit.
int LeadingNumber(const QString& S);

// Dir: Path up to and including its last '\' or '/'; Name: the rest.
// Scratch ends equal to Dir.
void SplitFilePath(const QString& Path, QString& Dir, QString& Name, QString& Scratch);

// Copies Source over Target through a temporary file beside Target, so a
// failed copy leaves an existing Target as it was. True on success.
bool CopyFileOverwrite(const QString& Source, const QString& Target);

// A modal Yes/No question through Prompt(); true for Yes.
bool AskYesNo(const QString& Text);
