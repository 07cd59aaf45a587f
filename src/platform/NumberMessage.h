#pragma once
// The message of a field that refused a number. It names the separator the
// field expects, the program's current one, and the other one the user
// probably typed: under '.' it must not tell the user to type the ','
// just refused.
#include <QString>

// "(może wprowadziłeś , zamiast .)" under '.', "(… . zamiast ,)" under ','.
QString SeparatorHint();
// "Nieprawidłowa liczba rzeczywista " and the hint.
QString BadRealNumberMessage();
