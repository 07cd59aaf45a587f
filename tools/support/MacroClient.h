#pragma once
// The client side of the program's macro service: sends one macro and
// waits for the answer.
#include <QString>
#include <QStringList>

// Sends Lines to the service Name (a socket path when it holds a '/') and
// waits until it answers. Reply is the answer line ("OK" or "ERROR ...");
// Error says why there is none. True when the answer is "OK".
bool SendMacro(const QString& Name, const QStringList& Lines, QString& Reply, QString& Error);
