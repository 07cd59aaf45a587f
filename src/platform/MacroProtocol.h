#pragma once
// The macro service of the running program, as it travels over its local
// socket: the client sends the macro's lines as Windows-1250 text, each
// ended by CR LF (LF alone is taken too), and ends the macro with an empty
// line or by closing the connection; the server answers with one line,
// "OK" or "ERROR " and what failed, and closes.
#include <QByteArray>
#include <QString>
#include <QStringList>

// A macro longer than this, or not ended within the time, is dropped
// unanswered and its connection closed.
constexpr qsizetype MacroMaxBytes = 64 * 1024;
constexpr int MacroTimeLimitMs = 5000;

// The service name of the program: its executable's name.
QString MacroServiceName();
// The socket of a service: Name itself when it holds a '/', otherwise a
// file of that name in the user's runtime folder.
QString MacroServerPath(const QString& Name);

QByteArray EncodeMacro(const QStringList& Lines);
// "OK" for an empty Error, else "ERROR " + Error; one line ended by CR LF.
QByteArray EncodeMacroReply(const QString& Error);

// Collects the bytes of one macro as they arrive.
class TMacroReader {
public:
    enum class State {
        Partial,  // more lines may come
        Complete, // the empty line came: Lines() is the macro
        TooLong,  // over MacroMaxBytes before its end
        Nothing,  // the stream ended before any byte
    };
    // Adds bytes; bytes after a complete macro are ignored.
    State Feed(const QByteArray& Bytes);
    // The stream ended: what came so far is the macro (a last line
    // without its line break included).
    State Finish();
    State Current() const { return state_; }
    const QStringList& Lines() const { return lines_; }

private:
    State state_ = State::Partial;
    QByteArray buffer_;
    qsizetype consumed_ = 0; // bytes of buffer_ searched for a line break
    qsizetype total_ = 0;
    QStringList lines_;
};
