#pragma once
// Numbers the user types into a field, and the one message of a field whose
// text is no number. Every field reads a decimal point and a decimal comma
// alike, whatever the desktop's separator: coordinates come with points
// from the instruments and with commas from the desktop.
#include <QString>

// A finite real, '.' or ',' as its decimal sign, blanks around it allowed;
// false (Value untouched) for anything else.
bool ReadTypedReal(const QString& Text, double& Value);

// "(może wprowadziłeś . zamiast ,)"
QString SeparatorHint();
// "Nieprawidłowa liczba rzeczywista " and the hint.
QString BadRealNumberMessage();
