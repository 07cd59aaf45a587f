// The macro service through its real socket: the developer tool's client
// for whole macros, raw sockets for the broken ones.
#include "MainFormFixture.h"

#include "document/io/MapInsert.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/points/ZentrixTable.h"
#include "ui/macros/MacroServer.h"
#include "ui/ModalDialog.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Spins the event loop until Done or the time is up; true when Done.
template <class F>
bool SpinUntil(F Done, int Ms = 20000)
{
    QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A client on the plain socket, never blocking the thread that serves it.
class TRawClient {
public:
    explicit TRawClient(const QString& Path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(Path);
        memcpy(addr.sun_path, p.constData(), std::min(size_t(p.size()), sizeof(addr.sun_path) - 1));
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~TRawClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Connected() const { return connected_; }
    // Writes everything, serving the events while the socket is full;
    // false when the other end closed first.
    bool Write(const QByteArray& Bytes)
    {
        qsizetype done = 0;
        return SpinUntil([&] {
            if (done == Bytes.size())
                return true;
            const ssize_t n = ::send(fd_, Bytes.constData() + done, size_t(Bytes.size() - done), MSG_NOSIGNAL);
            if (n > 0)
                done += n;
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                done = Bytes.size() + 1;
            return done >= Bytes.size();
        }) && done == Bytes.size();
    }
    // Ends the sending side.
    void Close() { ::shutdown(fd_, SHUT_WR); }
    // Reads until the other end closes or the time is up; true when closed.
    bool ReadToEnd(QByteArray& Answer, int Ms)
    {
        return SpinUntil(
            [&] {
                char buf[4096];
                const ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
                if (n > 0)
                    Answer.append(buf, n);
                return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            Ms);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

struct TSent {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class MacroServerTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        start = QDir::currentPath();
        cut = home->File(QStringLiteral("wycinek.tvd"));
        ASSERT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), cut));
        folder = home->File(QStringLiteral("obiekt 7"));
        ASSERT_TRUE(QDir().mkpath(folder));
        elsewhere = home->File(QStringLiteral("inny"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir::setCurrent(elsewhere));
        Start();
        socketPath = home->File(QStringLiteral("tvdview"));
        server = std::make_unique<TMacroServer>(
            [this](const QStringList& Lines) {
                ++runs;
                return DdeServerExecuteMacro(*form, Lines);
            });
        QString message;
        ASSERT_EQ(server->Listen(socketPath, message), TMacroServer::TListen::Listening) << message.toStdString();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        server.reset();
        QDir::setCurrent(start);
        MainFormTest::TearDown();
    }

    // Runs the developer tool's client with these lines, serving it meanwhile.
    TSent Send(const QStringList& Lines)
    {
        QProcess p;
        p.start(BinaryPath(QStringLiteral("bin/tvdtool")),
                QStringList{QStringLiteral("send-macro"), QStringLiteral("--server"), socketPath} + Lines);
        TSent r;
        if (!p.waitForStarted(10000))
            return r;
        EXPECT_TRUE(SpinUntil([&] { return p.state() == QProcess::NotRunning; }, 60000));
        r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        r.Err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // A raw client: what it writes, then (Close) the end of its stream;
    // the answer it got before the service closed the connection, and
    // whether it did close within WaitMs.
    struct TRaw {
        QByteArray Answer;
        bool Closed = false;
    };
    TRaw Raw(const QByteArray& Bytes, bool Close = false, int WaitMs = 3000)
    {
        TRawClient c(socketPath);
        EXPECT_TRUE(c.Connected());
        TRaw r;
        c.Write(Bytes);
        if (Close)
            c.Close();
        r.Closed = c.ReadToEnd(r.Answer, WaitMs);
        return r;
    }

    // The state a macro leaves whatever it did, made different first.
    void Disturb()
    {
        Cfg.FreeNumber = true;
        form->FreeNumberBtn->SetDown(true);
        for (int i = 0; i < MapObjects->Count(); ++i)
            MapObjects->GetItems(i)->Selected = true;
        MapViewport->SetNewWindow(0, 0, 1, 1);
    }
    // Numbers hidden, nothing selected, every object in the window.
    void ExpectClosingSteps()
    {
        EXPECT_FALSE(Cfg.FreeNumber);
        EXPECT_FALSE(form->FreeNumberBtn->Down());
        for (int i = 0; i < MapObjects->Count(); ++i)
            ASSERT_FALSE(MapObjects->GetItems(i)->Selected) << i;
        if (MapObjects->Count() > 0) {
            double a, b, c, d;
            MapViewport->GetMaxViewport(a, b, c, d, false);
            EXPECT_LE(MapViewport->minx, a + 1e-6);
            EXPECT_LE(MapViewport->miny, b + 1e-6);
            EXPECT_GE(MapViewport->maxx, c - 1e-6);
            EXPECT_GE(MapViewport->maxy, d - 1e-6);
        }
    }
    static QString Current() { return QDir::current().canonicalPath(); }
    static QString Canonical(const QString& p) { return QDir(p).canonicalPath(); }
    int Objects() const { return MapObjects->Count(); }

    QString start, cut, folder, elsewhere, socketPath;
    std::unique_ptr<TMacroServer> server;
    int runs = 0;
};

// The cut-out's objects, counted by reading it into the empty map once.
int CutObjects(const QString& Path)
{
    const int before = MapObjects->Count();
    UndoList->BeginUndo();
    EXPECT_TRUE(InsertMapFile(Path, false, QString()));
    UndoList->EndUndo();
    const int n = MapObjects->Count() - before;
    UndoList->Undo();
    return n;
}

} // namespace

TEST_F(MacroServerTest, CutMapsAndPointTableFolders)
{
    const int inCut = CutObjects(cut);
    ASSERT_GT(inCut, 10);
    ASSERT_EQ(Objects(), 0);
    QString otherTable = home->File(QStringLiteral("otwarta"));
    ASSERT_TRUE(QDir().mkpath(otherTable));
    QString error;
    ASSERT_TRUE(CreatePointTable(otherTable, error)) << error.toStdString();
    const QString windowsCut = QString(cut).replace(QLatin1Char('/'), QLatin1Char('\\'));

    struct Case {
        const char* name;
        QStringList lines;
        bool tableOpen;    // GetPointTb open on another folder first
        int inserted;      // objects added, in cuts
        bool folderSet;    // the table and the current folder moved
        const char* reply; // the answer starts so
    };
    const Case cases[] = {
        {"four lines", {"LoadCutMap", cut, "SetPath", folder}, false, 1, true, "OK"},
        {"backslashes", {"LoadCutMap", windowsCut, "SetPath", folder}, false, 1, true, "OK"},
        {"other case", {"loadcutmap", cut, "SetPath", folder}, false, 0, true, "OK"},
        {"no fourth line", {"LoadCutMap", cut, "SetPath"}, false, 1, false, "OK"},
        {"missing folder", {"LoadCutMap", cut, "SetPath", home->File("nie ma")}, false, 1, false, "ERROR Katalog"},
        {"table open elsewhere", {"x", "y", "SetPath", folder}, true, 0, false, "ERROR Tabela punktów"},
        {"neither command", {"Hello"}, false, 0, false, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->GetPointTb.Close();
        form->GetPointTb.DatabaseName = otherTable;
        if (c.tableOpen) {
            ASSERT_TRUE(form->GetPointTb.Open()) << form->GetPointTb.ErrorText().toStdString();
        }
        ASSERT_TRUE(QDir::setCurrent(elsewhere));
        Disturb();
        const int before = Objects();
        const TSent r = Send(c.lines);
        EXPECT_TRUE(r.Out.startsWith(QString::fromUtf8(c.reply))) << r.Out.toStdString() << r.Err.toStdString();
        EXPECT_EQ(r.ExitCode, QString::fromUtf8(c.reply) == QLatin1String("OK") ? 0 : 1);
        EXPECT_EQ(Objects() - before, c.inserted * inCut);
        if (c.folderSet) {
            EXPECT_EQ(Canonical(form->GetPointTb.DatabaseName), Canonical(folder));
            EXPECT_EQ(Current(), Canonical(folder));
        } else {
            EXPECT_EQ(form->GetPointTb.DatabaseName, otherTable);
            EXPECT_EQ(Current(), Canonical(elsewhere));
        }
        EXPECT_EQ(form->GetPointTb.Active(), c.tableOpen);
        if (!r.Out.startsWith(QLatin1String("OK"))) {
            EXPECT_EQ(form->HintPanel->text(), r.Out.mid(6));
        }
        ExpectClosingSteps();
    }
    form->GetPointTb.Close();
}

TEST_F(MacroServerTest, UndoRemovesTheWholeInsertInOneStep)
{
    const TSent r = Send({"LoadCutMap", cut});
    EXPECT_EQ(r.Out, "OK");
    ASSERT_GT(Objects(), 10);
    EXPECT_TRUE(MapModified);
    UndoList->Undo();
    EXPECT_EQ(Objects(), 0);
    EXPECT_FALSE(UndoList->CanUndo());
}

TEST_F(MacroServerTest, AFileThatCannotBeOpenedIsAnsweredAndTheClosingStepsRun)
{
    Send({"LoadCutMap", cut});
    const int before = Objects();
    const QString locked = home->File(QStringLiteral("zamknięta.tvd"));
    ASSERT_TRUE(QFile::copy(cut, locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const QString folderNamedMap = home->File(QStringLiteral("katalog.tvd"));
    ASSERT_TRUE(QDir().mkpath(folderNamedMap));
    QStringList paths{home->File(QStringLiteral("nie ma.tvd")), folderNamedMap};
    // Root reads it all the same.
    if (QFile f(locked); !f.open(QIODevice::ReadOnly))
        paths << locked;
    for (const QString& path : paths) {
        Disturb();
        const TSent r = Send({"LoadCutMap", path, "SetPath", folder});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Out, QStringLiteral("ERROR Nie można otworzyć pliku ") + path);
        EXPECT_EQ(form->HintPanel->text(), r.Out.mid(6));
        EXPECT_EQ(Objects(), before);
        // The rest of the macro still ran.
        EXPECT_EQ(Current(), Canonical(folder));
        ExpectClosingSteps();
        // The undo step was closed: the next undo takes the earlier insert.
        ASSERT_TRUE(QDir::setCurrent(elsewhere));
    }
    UndoList->Undo();
    EXPECT_EQ(Objects(), 0);
}

TEST_F(MacroServerTest, AMacroWaitsForAModalDialog)
{
    bool ranInside = true;
    std::unique_ptr<QProcess> p;
    ModalDialogRunner() = [&](QDialog&) {
        p = std::make_unique<QProcess>();
        p->start(BinaryPath(QStringLiteral("bin/tvdtool")),
                 {QStringLiteral("send-macro"), QStringLiteral("--server"), socketPath, QStringLiteral("LoadCutMap"), cut});
        EXPECT_TRUE(p->waitForStarted(10000));
        // Long enough for the client to connect and send.
        QElapsedTimer t;
        t.start();
        SpinUntil([&] { return t.elapsed() > 1500; });
        ranInside = runs > 0 || Objects() > 0;
        return int(QDialog::Rejected);
    };
    QDialog dialog(form.get());
    ShowModal(dialog);
    ModalDialogRunner() = nullptr;
    EXPECT_FALSE(ranInside);
    ASSERT_TRUE(p);
    ASSERT_TRUE(SpinUntil([&] { return p->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(p->readAllStandardOutput().trimmed(), "OK");
    EXPECT_EQ(runs, 1);
    EXPECT_GT(Objects(), 0);
}

TEST_F(MacroServerTest, BrokenMacrosAreDroppedUnanswered)
{
    server->TimeLimitMs = 300;
    // Over 64 KiB without its end.
    TRaw big = Raw(QByteArray(MacroMaxBytes + 10, 'a'));
    EXPECT_TRUE(big.Closed);
    EXPECT_TRUE(big.Answer.isEmpty());
    // Over 64 KiB, ended.
    TRaw bigEnded = Raw("LoadCutMap\r\n" + QByteArray(MacroMaxBytes, 'b') + "\r\n\r\n");
    EXPECT_TRUE(bigEnded.Closed);
    EXPECT_TRUE(bigEnded.Answer.isEmpty());
    // Half sent: never ended, dropped when the time is up.
    TRaw half = Raw("LoadCutMap\r\n" + cut.toUtf8() + "\r\n");
    EXPECT_TRUE(half.Closed);
    EXPECT_TRUE(half.Answer.isEmpty());
    // A connection closed without a byte.
    Raw(QByteArray(), true, 500);
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Objects(), 0);
}

TEST_F(MacroServerTest, EmptyMacrosAndTheEndOfTheStream)
{
    server->TimeLimitMs = 300;
    Disturb();
    // The empty line alone: the closing steps, answered.
    TRaw empty = Raw("\r\n");
    EXPECT_EQ(empty.Answer, "OK\r\n");
    EXPECT_EQ(runs, 1);
    ExpectClosingSteps();
    // Lines ended by LF and the stream closed after a last line without
    // its break: still a macro.
    Raw("LoadCutMap\n" + cut.toUtf8(), true, 1000);
    ASSERT_TRUE(SpinUntil([&] { return runs == 2; }, 3000));
    EXPECT_GT(Objects(), 0);
}

TEST_F(MacroServerTest, LinesAreWindows1250)
{
    const QString polish = home->File(QStringLiteral("Łódź żółw.tvd"));
    ASSERT_TRUE(QFile::copy(cut, polish));
    // The bytes as iconv gives them.
    int rc = -1;
    const QByteArray path = RunCommand(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "CP1250"}, polish.toUtf8(), &rc);
    if (rc != 0)
        GTEST_SKIP() << "no iconv";
    TRaw r = Raw("LoadCutMap\r\n" + path + "\r\n\r\n");
    EXPECT_EQ(r.Answer, "OK\r\n");
    EXPECT_GT(Objects(), 0);
    // The same name sent as UTF-8 is another name.
    TRaw wrong = Raw("LoadCutMap\r\n" + polish.toUtf8() + "\r\n\r\n");
    EXPECT_TRUE(wrong.Answer.startsWith("ERROR Nie mo\xBFna otworzy\xE6 pliku ")) << wrong.Answer.toStdString();
}

TEST_F(MacroServerTest, TwoClientsOneAfterTheOtherAndSideBySide)
{
    const int inCut = CutObjects(cut);
    EXPECT_EQ(Send({"LoadCutMap", cut}).Out, "OK");
    EXPECT_EQ(Send({"LoadCutMap", cut}).Out, "OK");
    EXPECT_EQ(Objects(), 2 * inCut);
    // The first to connect sends last; each gets its own answer.
    TRawClient first(socketPath), second(socketPath);
    ASSERT_TRUE(first.Connected() && second.Connected());
    ASSERT_TRUE(first.Write("LoadCutMap\r\n"));
    ASSERT_TRUE(second.Write("Nic\r\n\r\n"));
    QByteArray answer;
    ASSERT_TRUE(second.ReadToEnd(answer, 5000));
    EXPECT_EQ(answer, "OK\r\n");
    EXPECT_EQ(Objects(), 2 * inCut);
    ASSERT_TRUE(first.Write(cut.toUtf8() + "\r\n\r\n"));
    answer.clear();
    ASSERT_TRUE(first.ReadToEnd(answer, 5000));
    EXPECT_EQ(answer, "OK\r\n");
    EXPECT_EQ(Objects(), 3 * inCut);
}

TEST_F(MacroServerTest, AStaleSocketIsReplacedALiveOneIsLeftAlone)
{
    // A second server on the live socket stays off it.
    TMacroServer second([](const QStringList&) { return QStringLiteral("drugi"); });
    QString message;
    EXPECT_EQ(second.Listen(socketPath, message), TMacroServer::TListen::OtherInstance);
    EXPECT_TRUE(message.contains(socketPath));
    EXPECT_FALSE(second.IsListening());
    EXPECT_EQ(Send({"Nic"}).Out, "OK");
    EXPECT_EQ(runs, 1);

    // A socket file that nobody answers on, as a killed program leaves it.
    const QString stale = home->File(QStringLiteral("stary"));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(stale);
        ASSERT_LT(size_t(p.size()), sizeof(addr.sun_path));
        memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(stale));
    server = std::make_unique<TMacroServer>([this](const QStringList& Lines) {
        ++runs;
        return DdeServerExecuteMacro(*form, Lines);
    });
    socketPath = stale;
    ASSERT_EQ(server->Listen(stale, message), TMacroServer::TListen::Listening) << message.toStdString();
    // Open to the user only.
    EXPECT_EQ(QFileInfo(stale).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(Send({"LoadCutMap", cut}).Out, "OK");
    EXPECT_EQ(runs, 2);

    // A plain file in the way is not taken for a socket.
    const QString plain = home->File(QStringLiteral("zwykły"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TMacroServer third([](const QStringList&) { return QString(); });
    EXPECT_EQ(third.Listen(plain, message), TMacroServer::TListen::Failed);
    EXPECT_TRUE(QFileInfo(plain).isFile());
}
