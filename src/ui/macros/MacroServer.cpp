#include "ui/macros/MacroServer.h"

#include "ui/Main.h"
#include "ui/ModalDepth.h"

#include <QApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

namespace {

// How often a waiting macro looks whether the modal dialog is gone.
constexpr int RetryMs = 50;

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
    return TListen::Listening;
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

void TMacroServer::NewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
    TMacroReader::State state = client->Reader.Feed(Socket->readAll());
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
    RunWaiting();
}

void TMacroServer::RunWaiting()
{
    if (running_)
        return;
    while (!waiting_.empty()) {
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
        if (QLocalSocket* socket = next.Socket.data();
            socket && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(EncodeMacroReply(error));
            socket->flush();
            socket->disconnectFromServer();
        }
    }
}

void StartMacroServer()
{
    if (!MainForm)
        return;
    TMainForm* form = MainForm;
    auto* server = new TMacroServer([form](const QStringList& Lines) { return DdeServerExecuteMacro(*form, Lines); },
                                    form);
    QString message;
    if (server->Listen(MacroServiceName(), message) == TMacroServer::TListen::Listening)
        return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(MacroServiceName()), message.toLocal8Bit().constData());
    delete server;
}
