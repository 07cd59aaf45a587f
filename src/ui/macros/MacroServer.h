#pragma once
// The macro service of the running program (the companion program drives
// it): a local socket named after the executable, in the user's runtime
// folder and open to the user only, served on the GUI thread. Each
// connection carries one macro (platform/MacroProtocol.h); the macro runs
// from the event loop, never inside a socket's own signal, when no modal
// dialog is open, one at a time, and its connection gets the one-line
// answer of the handler if it is still there. The connections held at once
// are capped; a server that stops listening is started again.
#include "platform/MacroProtocol.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

class TMacroServer : public QObject {
    Q_OBJECT
public:
    // Runs a macro; returns what failed, empty when nothing did.
    using TExecute = std::function<QString(const QStringList& Lines)>;

    explicit TMacroServer(TExecute Execute, QObject* parent = nullptr);
    ~TMacroServer() override;

    enum class TListen {
        Listening,
        OtherInstance, // a running program answers on the socket
        Failed,
    };
    // Listens on the service Name (MacroServerPath). A socket file left by
    // a program that is gone is removed first; one that a running program
    // answers on is left to it. Message says what went wrong.
    TListen Listen(const QString& Name, QString& Message);
    QString Path() const { return path_; }
    bool IsListening() const;

    // Limits of one macro's arrival (tests shorten the time).
    int TimeLimitMs = MacroTimeLimitMs;
    // Connections held at once (being read or waiting for their macro to
    // run), and fewer when the process runs short of descriptors: past it
    // the connection that has sent nothing for longest is dropped for the
    // new one, or the new one when every other has sent something.
    int MaxConnections = 32;
    // How often the server looks whether it still listens (a failed accept
    // closes the toolkit's server and removes its socket file); tests look
    // more often.
    void SetWatchInterval(int Ms);
    // What the user should know about the service: that it stopped, that
    // it is back (the program shows it in the hint panel).
    std::function<void(const QString& Text)> Notice;

    // True while a modal dialog runs: macros wait until it is closed.
    static bool ModalDialogOpen();

private:
    struct TClient {
        QPointer<QLocalSocket> Socket;
        TMacroReader Reader;
        QTimer* Timer = nullptr;
        bool Heard = false; // a byte came
    };
    void NewConnection();
    bool MakeRoom(QLocalSocket* Socket);
    void ReadClient(QLocalSocket* Socket, bool Ended);
    void Drop(QLocalSocket* Socket);
    TClient* Find(QLocalSocket* Socket);
    void Forget(QLocalSocket* Socket);
    void ScheduleRun();
    void RunWaiting();
    void Watch();
    void Say(const QString& Text);

    TExecute execute_;
    QLocalServer* server_ = nullptr;
    QString name_;
    QString path_;
    std::deque<TClient> clients_;
    // Complete macros in order of arrival, with the socket to answer on
    // (gone when the client closed after sending).
    struct TWaiting {
        QStringList Lines;
        QPointer<QLocalSocket> Socket;
    };
    std::deque<TWaiting> waiting_;
    QTimer* retry_ = nullptr;
    QTimer* watch_ = nullptr;
    bool running_ = false;
    bool runScheduled_ = false;
    bool down_ = false; // stopped and not started again yet
};

class TMainForm;

// The main window's execute-macro event: runs one macro (its lines, line 0
// first) on the window's map; returns what failed, empty when nothing did.
QString DdeServerExecuteMacro(TMainForm& Form, const QStringList& Msg);

// Starts the main window's macro service under the program's name, owned
// by the window; a second instance of the program runs without it and
// says so on standard error.
void StartMacroServer();
