#include "ui/macros/MacroServer.h"

#include "ui/Main.h"
#include "ui/ModalDepth.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// How often a waiting macro looks whether the modal dialog is gone.
constexpr int RetryMs = 50;
// How often the server looks whether it still listens.
constexpr int WatchMs = 1000;
// Descriptors kept free for the server's own accept and for the files a
// macro opens.
constexpr long DescriptorReserve = 16;

// Whether the descriptor is among the last ones the process may open.
bool NearDescriptorLimit(qintptr Fd)
{
    struct rlimit limit {};
    if (Fd < 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    return rlim_t(Fd) + rlim_t(DescriptorReserve) >= limit.rlim_cur;
}

// Bytes that arrived on the connection and were not read yet.
bool HasUnread(QLocalSocket* Socket)
{
    if (Socket->bytesAvailable() > 0)
        return true;
    char c;
    return ::recv(int(Socket->socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool IsSocketFile(const QString& Path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

TMacroServer::TMacroServer(TExecute Execute, QObject* parent) : QObject(parent), execute_(std::move(Execute))
{
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, [this] { NewConnection(); });
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(RetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { RunWaiting(); });
    watch_ = new QTimer(this);
    watch_->setInterval(WatchMs);
    connect(watch_, &QTimer::timeout, this, [this] { Watch(); });
}

TMacroServer::~TMacroServer()
{
    // The socket file goes with the server; the sockets of clients go with
    // this object.
    server_->close();
}

bool TMacroServer::IsListening() const
{
    return server_->isListening();
}

bool TMacroServer::ModalDialogOpen()
{
    return QApplication::activeModalWidget() != nullptr || ModalDialogDepth() > 0;
}

TMacroServer::TListen TMacroServer::Listen(const QString& Name, QString& Message)
{
    name_ = Name;
    path_ = MacroServerPath(Name);
    Message.clear();
    // Bound in place, not through the toolkit's access options: those bind
    // elsewhere and move the socket over the path, over a live one too.
    if (!server_->listen(path_)) {
        if (server_->serverError() != QAbstractSocket::AddressInUseError) {
            Message = server_->errorString();
            return TListen::Failed;
        }
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            Message = QStringLiteral("Makra przyjmuje już inne okno programu (%1); to okno działa bez serwera makr.")
                          .arg(path_);
            return TListen::OtherInstance;
        }
        if (!IsSocketFile(path_)) {
            Message = QStringLiteral("Plik %1 nie jest gniazdem; program działa bez serwera makr.").arg(path_);
            return TListen::Failed;
        }
        // Left by a program that ended without closing it.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) {
            Message = server_->errorString();
            return TListen::Failed;
        }
    }
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    watch_->start();
    return TListen::Listening;
}

void TMacroServer::SetWatchInterval(int Ms)
{
    watch_->setInterval(Ms);
}

void TMacroServer::Say(const QString& Text)
{
    if (Notice)
        Notice(Text);
}

void TMacroServer::Watch()
{
    if (server_->isListening())
        return;
    const QString why = server_->errorString();
    QString message;
    switch (Listen(name_, message)) {
    case TListen::Listening:
        Say(down_ ? QStringLiteral("Serwer makr znów przyjmuje makra (%1).").arg(path_)
                  : QStringLiteral("Serwer makr przestał przyjmować połączenia (%1) i został uruchomiony ponownie.")
                        .arg(why));
        down_ = false;
        return;
    case TListen::OtherInstance:
        watch_->stop();
        Say(message);
        return;
    case TListen::Failed:
        // Tried again at the next look; said once.
        if (!down_)
            Say(QStringLiteral("Serwer makr nie działa (%1); próbuję go uruchomić ponownie.").arg(message));
        down_ = true;
        return;
    }
}

TMacroServer::TClient* TMacroServer::Find(QLocalSocket* Socket)
{
    for (TClient& c : clients_)
        if (c.Socket == Socket)
            return &c;
    return nullptr;
}

void TMacroServer::Forget(QLocalSocket* Socket)
{
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (it->Socket == Socket) {
            if (it->Timer)
                it->Timer->stop();
            clients_.erase(it);
            return;
        }
    }
}

bool TMacroServer::MakeRoom(QLocalSocket* Socket)
{
    qsizetype held = qsizetype(clients_.size());
    for (const TWaiting& w : waiting_)
        held += w.Socket ? 1 : 0;
    if (held < MaxConnections && !NearDescriptorLimit(Socket->socketDescriptor()))
        return true;
    // An idle connection holds a descriptor and gives nothing: a flood of
    // them must not shut out the sender of a macro.
    for (TClient& c : clients_) {
        if (c.Socket && !c.Heard && !HasUnread(c.Socket)) {
            Drop(c.Socket);
            return true;
        }
    }
    return false;
}

void TMacroServer::NewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!MakeRoom(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A sender that never stops is read in bounded pieces.
        socket->setReadBufferSize(MacroMaxBytes + 1);
        TClient client;
        client.Socket = socket;
        client.Timer = new QTimer(socket);
        client.Timer->setSingleShot(true);
        connect(client.Timer, &QTimer::timeout, this, [this, socket] { Drop(socket); });
        client.Timer->start(TimeLimitMs);
        clients_.push_back(std::move(client));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadClient(socket, false); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { ReadClient(socket, true); });
        if (socket->bytesAvailable() > 0)
            ReadClient(socket, false);
    }
}

void TMacroServer::Drop(QLocalSocket* Socket)
{
    Forget(Socket);
    if (Socket)
        Socket->abort();
}

void TMacroServer::ReadClient(QLocalSocket* Socket, bool Ended)
{
    TClient* client = Find(Socket);
    if (!client)
        return;
    const QByteArray bytes = Socket->readAll();
    client->Heard = client->Heard || !bytes.isEmpty();
    TMacroReader::State state = client->Reader.Feed(bytes);
    if (state == TMacroReader::State::Partial && Ended)
        state = client->Reader.Finish();
    switch (state) {
    case TMacroReader::State::Partial:
        return;
    case TMacroReader::State::Nothing:
        Forget(Socket);
        return;
    case TMacroReader::State::TooLong:
        Drop(Socket);
        return;
    case TMacroReader::State::Complete:
        break;
    }
    waiting_.push_back({client->Reader.Lines(), Ended ? nullptr : Socket});
    Forget(Socket);
    ScheduleRun();
}

void TMacroServer::ScheduleRun()
{
    // Never from inside the socket's signal: a macro may open a box whose
    // event loop deletes the socket the signal came from.
    if (runScheduled_)
        return;
    runScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            runScheduled_ = false;
            RunWaiting();
        },
        Qt::QueuedConnection);
}

void TMacroServer::RunWaiting()
{
    if (running_ || waiting_.empty())
        return;
    if (ModalDialogOpen()) {
        retry_->start();
        return;
    }
    TWaiting next = std::move(waiting_.front());
    waiting_.pop_front();
    QString error;
    running_ = true;
    try {
        error = execute_ ? execute_(next.Lines) : QString();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("Makro przerwane");
    }
    running_ = false;
    // The sender may have gone while the macro ran.
    if (QLocalSocket* socket = next.Socket.data(); socket && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(EncodeMacroReply(error));
        socket->flush();
        socket->disconnectFromServer();
    }
    if (!waiting_.empty())
        ScheduleRun();
}

void StartMacroServer()
{
    if (!MainForm)
        return;
    // The window is always the frame.
    TMainForm* form = static_cast<TMainForm*>(MainForm);
    auto* server = new TMacroServer([form](const QStringList& Lines) { return DdeServerExecuteMacro(*form, Lines); },
                                    form);
    server->Notice = [](const QString& Text) { SetHintPanelText(Text); };
    QString message;
    if (server->Listen(MacroServiceName(), message) == TMacroServer::TListen::Listening)
        return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(MacroServiceName()), message.toLocal8Bit().constData());
    delete server;
}
