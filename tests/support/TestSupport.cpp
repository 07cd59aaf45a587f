/*
 * Gives each test a private set of folders and fresh global state, and lets tests reach the
 * build's files and outside programs. The environment is process-wide, so the constructor of the
 * home saves what it replaces and the destructor puts it back; two homes must therefore end in the
 * reverse order of their making. Paths come from the environment first and from the test binary's
 * own place otherwise. Commands pass through one name lookup, so checking for a program and
 * running it agree on the interpreter.
 */
#include "support/TestSupport.h"

#include "document/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

TempHome::TempHome()
{
    // The flag is needed beside the value because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    hadPrevious_ = qEnvironmentVariableIsSet("TERVANDA_HOME");
    previous_ = qgetenv("TERVANDA_HOME");
    qputenv("TERVANDA_HOME", dir_.path().toLocal8Bit());
    // The emergency copies of failed saves go to the user's data folder.
    hadPreviousData_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    previousData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
    // Must be read before SetUserConfigFolder below, which overwrites the variable.
    hadPreviousConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    previousConfig_ = qgetenv("XDG_CONFIG_HOME");
    SetUserConfigFolder(dir_.filePath(QStringLiteral("xdg-config")));
}

TempHome::~TempHome()
{
    if (hadPrevious_)
        qputenv("TERVANDA_HOME", previous_);
    else
        qunsetenv("TERVANDA_HOME");
    if (hadPreviousData_)
        qputenv("XDG_DATA_HOME", previousData_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadPreviousConfig_) {
        // Going through the helper puts the QSettings paths back as well as the variable.
        SetUserConfigFolder(QString::fromLocal8Bit(previousConfig_));
    } else {
        // QSettings has no call to read or clear a user path once set, so with no earlier variable
        // the usual ~/.config is set by hand for both formats.
        qunsetenv("XDG_CONFIG_HOME");
        const QString standard = QDir::homePath() + QStringLiteral("/.config");
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, standard);
    }
}

void SetUserConfigFolder(const QString& Folder)
{
    qputenv("XDG_CONFIG_HOME", Folder.toLocal8Bit());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, Folder);
}

namespace {

// Copies the file Rel of the folder From to the same place under To.
void CopyInto(const QString& From, const QString& Rel, const QString& To)
{
    // Rel may hold subfolders, so the target's parent is made first; QFile::copy creates no
    // folders and does not replace an existing file.
    const QString dst = QDir(To).filePath(Rel);
    QDir().mkpath(QFileInfo(dst).path());
    QFile::copy(QDir(From).filePath(Rel), dst);
}

} // namespace

void TempHome::CopyShippedData() const
{
    // The build stages generated data (tables, font) beside the program and
    // lists what it staged; only that is copied, never what a run of the
    // program left there. Without a build, the sources.
    const QString bin = BinaryPath(QStringLiteral("bin"));
    QFile list(BinaryPath(QStringLiteral("shipped-data.txt")));
    // Both the staged Polish.ini and the list must be there; if either is missing, the data folder
    // of the sources is used.
    if (QFileInfo::exists(bin + QStringLiteral("/Polish.ini")) && list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QString rel = QString::fromUtf8(line.trimmed());
            if (!rel.isEmpty())
                CopyInto(bin, rel, dir_.path());
        }
        return;
    }
    const QString from = SourcePath(QStringLiteral("data"));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(from).relativeFilePath(it.next());
        // Text files among the sources are left out; relative paths keep the subfolders in the
        // copy.
        if (!rel.endsWith(QLatin1String(".txt")))
            CopyInto(from, rel, dir_.path());
    }
}

void GlobalStateTest::SetUp()
{
    startFolder_ = QDir::currentPath();
    // The home comes before InitGlobalState, so that the initialisation already sees the private
    // folders.
    home = std::make_unique<TempHome>();
    InitGlobalState();
}

void GlobalStateTest::TearDown()
{
    // Undoes SetUp backwards: globals are freed while the private home still stands, and the
    // process leaves the folder before it is removed.
    FreeGlobalObjects();
    QDir::setCurrent(startFolder_);
    home.reset();
}

QString OraclePython()
{
    static const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

namespace {

QString OracleProgram(const QString& program)
{
    return program == QLatin1String("python3") ? OraclePython() : program;
}

} // namespace

QByteArray RunCommand(const QString& program, const QStringList& args,
                      const QByteArray& input, int* exitCode)
{
    QProcess p;
    p.start(OracleProgram(program), args);
    // A program that does not start within 10 seconds gives empty output and exit code -1.
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QByteArray();
    }
    if (!input.isEmpty())
        p.write(input);
    // Sends end of input; a child that reads its input to the end would otherwise wait until the
    // time limit.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

bool HaveProgram(const QString& program)
{
    const QString resolved = OracleProgram(program);
    // An absolute path is tested directly, while a bare name is searched for on PATH.
    return QFileInfo(resolved).isAbsolute() ? QFileInfo(resolved).isExecutable()
                                             : !QStandardPaths::findExecutable(resolved).isEmpty();
}

namespace {

// CTest passes the trees' paths; a test binary started by hand finds them
// from its own place in the build tree (bin/ under the build folder).
QString treePath(const char* variable, const char* cacheKey)
{
    QString path = qEnvironmentVariable(variable);
    if (!path.isEmpty())
        return path;
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    if (qstrcmp(cacheKey, "") == 0)
        return build;
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    if (cache.open(QIODevice::ReadOnly)) {
        while (!cache.atEnd()) {
            const QString line = QString::fromUtf8(cache.readLine()).trimmed();
            // The cache line has the form KEY:TYPE=value. Taking everything after the first equals
            // sign keeps a path that has one itself: from CMAKE_HOME_DIRECTORY:INTERNAL=/a=b comes
            // /a=b.
            if (line.startsWith(QLatin1String(cacheKey)))
                return line.section(QLatin1Char('='), 1);
        }
    }
    return build;
}

} // namespace

QString SourcePath(const QString& rel)
{
    return treePath("TERVANDA_SOURCE_DIR", "CMAKE_HOME_DIRECTORY:") + QLatin1Char('/') + rel;
}

QString BinaryPath(const QString& rel)
{
    return treePath("TERVANDA_BINARY_DIR", "") + QLatin1Char('/') + rel;
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ToolPath()
{
    return BinaryPath(QStringLiteral("bin/tvdtool"));
}

QString SymbolTablePath(const char* name)
{
    return BinaryPath(QStringLiteral("bin/SYMBOLE/") + QLatin1String(name));
}
