// The macro service through its real socket: the developer tool's client
// for whole macros, raw sockets for the broken ones.
#include "ui/MainFormFixture.h"

#include "document/io/MapInsert.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/points/ZentrixTable.h"
#include "ui/macros/MacroServer.h"
#include "ui/ModalDialog.h"
#include "ui/QtUserPrompt.h"
#include "ui/WindowHelpers.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    // Goes away at once, as an interrupted sender does.
    void Abort()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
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
                const QString error = DdeServerExecuteMacro(*form, Lines);
                ++ends;
                return error;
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
    int ends = 0; // macros that returned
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
        {"neither command", {"Hello"}, false, 0, false, "ERROR Nieznane makro Hello"},
        {"no file to load", {"LoadCutMap"}, false, 0, false, "ERROR Makro LoadCutMap bez nazwy pliku"},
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

// Names in a macro are taken relative to the current folder when the macro
// comes and are kept absolute from then on: the point table's folder does
// not slide once the current folder has moved into it, and a map that
// cannot be opened is named whole.
TEST_F(MacroServerTest, RelativeMapPathInAMacroIsKeptAbsolute)
{
    const int inCut = CutObjects(cut);
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(cut).absolutePath()));
    const TSent r = Send({"LoadCutMap", QFileInfo(cut).fileName(), "SetPath", QFileInfo(folder).fileName()});
    EXPECT_EQ(r.Out, "OK") << r.Err.toStdString();
    EXPECT_EQ(Objects(), inCut);
    EXPECT_TRUE(QDir::isAbsolutePath(form->GetPointTb.DatabaseName)) << form->GetPointTb.DatabaseName.toStdString();
    EXPECT_EQ(Canonical(form->GetPointTb.DatabaseName), Canonical(folder));
    EXPECT_EQ(Current(), Canonical(folder));

    // The same names once more are now taken inside the table's folder.
    const QString inside = Current();
    const TSent again = Send({"LoadCutMap", "nie ma.tvd", "SetPath", QFileInfo(folder).fileName()});
    EXPECT_EQ(again.Out, QStringLiteral("ERROR Nie można otworzyć pliku %1/nie ma.tvd; Katalog %1/%2 nie istnieje")
                             .arg(inside, QFileInfo(folder).fileName()));
    EXPECT_EQ(Canonical(form->GetPointTb.DatabaseName), Canonical(folder));
    EXPECT_EQ(Current(), Canonical(folder));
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
    // The empty line alone: the closing steps, answered that it asked
    // for nothing.
    TRaw empty = Raw("\r\n");
    EXPECT_EQ(empty.Answer, "ERROR Puste makro\r\n");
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
    EXPECT_EQ(answer, "ERROR Nieznane makro Nic\r\n");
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
    EXPECT_EQ(Send({"Nic"}).Out, "ERROR Nieznane makro Nic");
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

namespace {

bool IsSocketAt(const QString& Path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The descriptor the process would get next: the lowest free one.
int NextDescriptor()
{
    const int fd = ::dup(0);
    if (fd >= 0)
        ::close(fd);
    return fd;
}

// Sets the soft limit of descriptors for the scope.
class TDescriptorLimit {
public:
    explicit TDescriptorLimit(rlim_t Soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        rlimit low = old_;
        low.rlim_cur = Soft;
        ok_ = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~TDescriptorLimit() { Restore(); }
    bool Ok() const { return ok_; }
    void Restore()
    {
        if (ok_)
            ::setrlimit(RLIMIT_NOFILE, &old_);
        ok_ = false;
    }

private:
    rlimit old_{};
    bool ok_ = false;
};

} // namespace

// Macros that ask for nothing this program does, and a load without its
// file, are answered ERROR; the closing steps run all the same.
TEST_F(MacroServerTest, MacroUnknownAndIncompleteAreAnsweredError)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reply;
        bool answered = true;
    };
    const Case cases[] = {
        {"unknown", "Hello\r\nworld\r\n\r\n", "ERROR Nieznane makro Hello"},
        {"other case, no folder", "loadcutmap\r\n" + cut.toUtf8() + "\r\n\r\n", "ERROR Nieznane makro loadcutmap"},
        {"SetPath on the wrong line", "SetPath\r\n" + folder.toUtf8() + "\r\n\r\n", "ERROR Nieznane makro SetPath"},
        {"empty", "\r\n", "ERROR Puste makro"},
        {"no file to load", "LoadCutMap\r\n\r\n", "ERROR Makro LoadCutMap bez nazwy pliku"},
        // Ended before the macro was: the connection is gone with the
        // stream, so only the window says it.
        {"no file, stream ended", "LoadCutMap", "ERROR Makro LoadCutMap bez nazwy pliku", false},
    };
    int expectedRuns = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disturb();
        const TRaw r = Raw(c.bytes, true);
        ++expectedRuns;
        // A macro cut off by the end of its stream runs after its
        // connection is closed: nothing is there to wait for its answer.
        EXPECT_TRUE(SpinUntil([&] { return ends == expectedRuns; }, 3000));
        EXPECT_TRUE(r.Closed);
        EXPECT_EQ(r.Answer, c.answered ? QByteArray(c.reply) + "\r\n" : QByteArray());
        EXPECT_EQ(runs, expectedRuns);
        EXPECT_EQ(form->HintPanel->text(), QString::fromUtf8(c.reply).mid(6));
        EXPECT_EQ(Objects(), 0);
        EXPECT_EQ(Current(), Canonical(elsewhere));
        ExpectClosingSteps();
    }
    // The developer tool says so by its exit code.
    const TSent sent = Send({"Hello"});
    EXPECT_EQ(sent.Out, "ERROR Nieznane makro Hello");
    EXPECT_EQ(sent.ExitCode, 1);
}

// A FIFO, a device and files that open but hold no map: answered at once
// with ERROR and shown in the hint panel, never in a box; the rest of the
// macro runs and the next macro is served.
TEST_F(MacroServerTest, MacroFifoDevicesAndFilesThatAreNoMap)
{
    const QString fifo = home->File(QStringLiteral("potok.tvd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = home->File(QStringLiteral("tekst.tvd"));
    const QString empty = home->File(QStringLiteral("pusty.tvd"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello\r\nworld\r\n");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    const QString noMap = QStringLiteral(": Błąd podczas odczytu parametrów ! (czy to jest plik tvd?)");
    const struct {
        QString path;
        QString reply;
    } cases[] = {
        {fifo, QStringLiteral("ERROR Nie można otworzyć pliku ") + fifo},
        {QStringLiteral("/dev/zero"), QStringLiteral("ERROR Nie można otworzyć pliku /dev/zero")},
        {text, QStringLiteral("ERROR ") + text + noMap},
        {empty, QStringLiteral("ERROR ") + empty + noMap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(QDir::setCurrent(elsewhere));
        Disturb();
        QElapsedTimer took;
        took.start();
        const TSent r = Send({"LoadCutMap", c.path, "SetPath", folder});
        EXPECT_LT(took.elapsed(), 20000);
        EXPECT_EQ(r.Out, c.reply);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(form->HintPanel->text(), r.Out.mid(6));
        EXPECT_EQ(Objects(), 0);
        EXPECT_EQ(Current(), Canonical(folder));
        ExpectClosingSteps();
    }
    // Nobody holds the FIFO open for reading: a writer finds no reader.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(writer, 0);
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0)
        ::close(writer);
    EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Send({"LoadCutMap", cut}).Out, "OK");
    EXPECT_GT(Objects(), 0);
}

// A sender that goes away while its macro's box is open: the box's event
// loop deletes the connection, the macro ends and nobody is answered;
// a sender that stays gets the answer once the box is closed. The service
// goes on either way.
TEST_F(MacroServerTest, MacroDisconnectWhileItsBoxIsOpen)
{
    // A macro whose work asks the person something: the box's own event
    // loop runs while the sender may go. (A cut-out that cannot be read is
    // answered without a box now, so the box is opened here.)
    const QString question = QStringLiteral("Makro czeka na odpowiedź");
    auto asking = std::make_shared<bool>(true);
    server.reset();
    server = std::make_unique<TMacroServer>([this, question, asking](const QStringList& Lines) {
        ++runs;
        if (*asking)
            ShowError(question);
        const QString error = DdeServerExecuteMacro(*form, Lines);
        ++ends;
        return error;
    });
    QString message;
    ASSERT_EQ(server->Listen(socketPath, message), TMacroServer::TListen::Listening) << message.toStdString();
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "sender leaves" : "sender stays");
        const int before = ends;
        QtUserPrompt boxes(form.get());
        ScopedPrompt real(boxes);
        auto client = std::make_unique<TRawClient>(socketPath);
        ASSERT_TRUE(client->Connected());
        ASSERT_TRUE(client->Write("LoadCutMap\r\n" + cut.toUtf8() + "\r\n\r\n"));

        // The person at the window: reads the box, and closes it once the
        // sender has gone and its connection is deleted.
        QString boxText;
        bool socketGoneUnderBox = false;
        bool closed = false;
        QElapsedTimer sinceBox;
        QTimer script;
        script.setInterval(20);
        QObject::connect(&script, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || closed)
                return;
            if (boxText.isEmpty()) {
                boxText = box->text();
                sinceBox.start();
                if (leave)
                    client->Abort();
                return;
            }
            // The connections are the server's only devices.
            socketGoneUnderBox = server->findChildren<QIODevice*>().isEmpty();
            if ((leave && socketGoneUnderBox) || sinceBox.elapsed() > (leave ? 10000 : 300)) {
                closed = true;
                box->done(QMessageBox::Ok);
            }
        });
        script.start();
        ASSERT_TRUE(SpinUntil([&] { return ends == before + 1; }, 30000));
        script.stop();
        EXPECT_TRUE(closed);
        EXPECT_EQ(boxText, question);
        EXPECT_EQ(socketGoneUnderBox, leave);
        // The macro ran to its end either way.
        EXPECT_GT(Objects(), 0);
        if (!leave) {
            QByteArray answer;
            ASSERT_TRUE(client->ReadToEnd(answer, 5000));
            EXPECT_EQ(answer, "OK\r\n");
        }
        MapObjects->RemoveList();
    }
    *asking = false;
    EXPECT_EQ(Send({"LoadCutMap", cut}).Out, "OK");
}

// A thousand idle connections under a low descriptor limit: the service
// holds only a few at once, its socket file stays, and a macro sent in the
// middle of the flood is answered.
TEST_F(MacroServerTest, MacroFloodOfIdleConnectionsUnderALowDescriptorLimit)
{
    QStringList notices;
    server->Notice = [&](const QString& Text) { notices << Text; };
    const QString flood = QStringLiteral(R"(
import socket, sys, time
path, n = sys.argv[1], int(sys.argv[2])
held, failed = [], 0
for i in range(n):
    # A full queue of connections not accepted yet refuses at once: a
    # client that means it tries again (on a busy machine the window
    # accepts slowly).
    deadline = time.monotonic() + 20
    while True:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect(path)
            held.append(s)
            break
        except BlockingIOError:
            s.close()
            if time.monotonic() > deadline:
                failed += 1
                break
            time.sleep(0.002)
        except OSError:
            s.close()
            failed += 1
            break
print("ready", len(held), failed, flush=True)
sys.stdin.read()
)");
    QProcess p;
    p.start(OraclePython(), {QStringLiteral("-c"), flood, socketPath, QStringLiteral("1000")});
    ASSERT_TRUE(p.waitForStarted(10000));
    TDescriptorLimit limit{rlim_t(NextDescriptor() + 64)};
    ASSERT_TRUE(limit.Ok());

    bool socketFileStayed = true;
    ASSERT_TRUE(SpinUntil(
        [&] {
            socketFileStayed = socketFileStayed && IsSocketAt(socketPath);
            return p.canReadLine() || p.state() == QProcess::NotRunning;
        },
        120000));
    const QByteArray ready = p.readLine().trimmed();
    EXPECT_EQ(ready, "ready 1000 0");
    EXPECT_TRUE(socketFileStayed);
    EXPECT_TRUE(server->IsListening());

    // The flood still holds its side of every connection.
    const TSent r = Send({"LoadCutMap", cut});
    EXPECT_EQ(r.Out, "OK") << r.Err.toStdString();
    EXPECT_GT(Objects(), 0);
    p.closeWriteChannel();
    EXPECT_TRUE(SpinUntil([&] { return p.state() == QProcess::NotRunning; }, 20000));
    limit.Restore();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

// No descriptor left for the server's accept: the toolkit's server closes
// and its socket file goes. The service says so in the hint panel and
// listens again as soon as descriptors are free.
TEST_F(MacroServerTest, MacroFloodThatStopsTheServerIsSaidAndRecovered)
{
    QStringList notices;
    server->Notice = [&](const QString& Text) {
        notices << Text;
        SetHintPanelText(Text);
    };
    server->SetWatchInterval(50);
    // Connected before the limit: the server's accept is what finds none.
    TRawClient late(socketPath);
    ASSERT_TRUE(late.Connected());
    TDescriptorLimit limit{rlim_t(NextDescriptor())};
    ASSERT_TRUE(limit.Ok());
    const bool said = SpinUntil([&] { return !notices.isEmpty(); }, 10000);
    const bool fileGone = !IsSocketAt(socketPath);
    limit.Restore();
    ASSERT_TRUE(said);
    EXPECT_EQ(form->HintPanel->text(), notices.first());
    // The closed server frees its own descriptor: a new one may listen at
    // once, and says it stopped and started again; else it says it is
    // down, and that it is back once descriptors are free.
    if (!notices.first().startsWith(QStringLiteral("Serwer makr przestał przyjmować połączenia"))) {
        EXPECT_TRUE(fileGone);
        EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Serwer makr nie działa"))) << notices.first().toStdString();
        ASSERT_TRUE(SpinUntil([&] { return notices.size() == 2; }, 10000));
        EXPECT_TRUE(notices[1].startsWith(QStringLiteral("Serwer makr znów przyjmuje makra"))) << notices[1].toStdString();
    }
    EXPECT_TRUE(notices.first().contains(QLatin1String("uruchomi"))) << notices.first().toStdString();
    EXPECT_TRUE(server->IsListening());
    EXPECT_TRUE(IsSocketAt(socketPath));
    EXPECT_EQ(QFileInfo(socketPath).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(Send({"LoadCutMap", cut}).Out, "OK");
}
