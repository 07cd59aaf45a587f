/*
 * Sends one macro over a local socket and blocks until the first line of the answer is in. Error
 * is set when that line can't be had; an answer other than "OK" leaves Error empty and its text in
 * Reply.
 */
#include "support/MacroClient.h"

#include "platform/Cp1250.h"
#include "platform/MacroProtocol.h"

#include <QLocalSocket>

bool SendMacro(const QString& Name, const QStringList& Lines, QString& Reply, QString& Error)
{
    Reply.clear();
    Error.clear();
    const QString path = MacroServerPath(Name);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(MacroTimeLimitMs)) {
        Error = QStringLiteral("no macro service at %1: %2").arg(path, socket.errorString());
        return false;
    }
    socket.write(EncodeMacro(Lines));
    // False can also mean that nothing was left to write, so only bytes still queued count as a
    // failure.
    if (!socket.waitForBytesWritten(MacroTimeLimitMs) && socket.bytesToWrite() > 0) {
        Error = QStringLiteral("the macro could not be sent: %1").arg(socket.errorString());
        return false;
    }
    // The answer comes after the macro ran, which may wait for a dialog
    // the user has open: no time limit here.
    QByteArray answer;
    while (!answer.contains('\n')) {
        // Bytes already buffered are taken first, since waiting for further ones could block
        // forever.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(-1))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const qsizetype eol = answer.indexOf('\n');
    if (eol < 0) {
        Error = QStringLiteral("the service closed the connection without an answer");
        return false;
    }
    QByteArray line = answer.left(eol);
    if (line.endsWith('\r'))
        line.chop(1);
    Reply = cp1250::decode(line);
    return Reply == QLatin1String("OK");
}
