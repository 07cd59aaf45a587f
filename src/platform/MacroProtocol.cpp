#include "platform/MacroProtocol.h"

#include "platform/Cp1250.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QString MacroServiceName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("tvdview") : name;
}

QString MacroServerPath(const QString& Name)
{
    if (Name.contains(QLatin1Char('/')))
        return Name;
    // Qt makes the runtime folder user-only when it has to create it and
    // refuses one that others can enter.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + Name;
}

QByteArray EncodeMacro(const QStringList& Lines)
{
    QByteArray out;
    for (const QString& line : Lines) {
        // A line break inside a line would split it, and an empty line
        // would end the macro early; neither can be sent as one line.
        QString flat = line;
        flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += cp1250::encode(flat);
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

QByteArray EncodeMacroReply(const QString& Error)
{
    if (Error.isEmpty())
        return QByteArrayLiteral("OK\r\n");
    QString flat = Error;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArrayLiteral("ERROR ") + cp1250::encode(flat) + QByteArrayLiteral("\r\n");
}

TMacroReader::State TMacroReader::Feed(const QByteArray& Bytes)
{
    if (state_ != State::Partial)
        return state_;
    // Only what can still belong to the macro is kept: a sender that never
    // ends its macro gets no more memory than the limit.
    const qsizetype room = MacroMaxBytes + 1 - total_;
    buffer_ += Bytes.left(room);
    total_ += std::min(Bytes.size(), room);
    // buffer_ holds the bytes after the last line break; the first
    // consumed_ of them are known to hold none.
    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype eol = buffer_.indexOf('\n', std::max(lineStart, consumed_));
        if (eol < 0)
            break;
        QByteArray line = buffer_.mid(lineStart, eol - lineStart);
        lineStart = eol + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            const qsizetype end = total_ - (buffer_.size() - lineStart);
            state_ = end <= MacroMaxBytes ? State::Complete : State::TooLong;
            if (state_ == State::TooLong)
                lines_.clear();
            buffer_.clear();
            return state_;
        }
        lines_.append(cp1250::decode(line));
    }
    buffer_.remove(0, lineStart);
    consumed_ = buffer_.size();
    if (total_ > MacroMaxBytes) {
        state_ = State::TooLong;
        buffer_.clear();
        lines_.clear();
    }
    return state_;
}

TMacroReader::State TMacroReader::Finish()
{
    if (state_ != State::Partial)
        return state_;
    if (total_ == 0) {
        state_ = State::Nothing;
        return state_;
    }
    QByteArray rest = buffer_;
    if (rest.endsWith('\r'))
        rest.chop(1);
    if (!rest.isEmpty())
        lines_.append(cp1250::decode(rest));
    buffer_.clear();
    state_ = State::Complete;
    return state_;
}
