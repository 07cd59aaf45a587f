#pragma once
// Shared test helpers: a fresh global state per test and a private
// TERVANDA_HOME so no test reads or writes the developer's files.
#include "platform/DecimalSeparator.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failure messages show QStrings as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Sets TERVANDA_HOME to a new empty folder for its lifetime, XDG_DATA_HOME
// to a folder inside it, and the user's config folder (XDG_CONFIG_HOME and
// where QSettings keeps the toolkit's own settings, such as the file
// dialog's history) to another.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    // Copies the shipped data (as staged in the build's bin/, else the
    // data/ sources) into the home.
    void CopyShippedData() const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
    QByteArray previousData_;
    bool hadPreviousData_;
    QByteArray previousConfig_;
    bool hadPreviousConfig_;
};

// Points the user's config folder (XDG_CONFIG_HOME, and QSettings' user
// scope, which read it only once per process) to Folder.
void SetUserConfigFolder(const QString& Folder);

// Sets the user's decimal separator for its lifetime.
class SeparatorGuard {
public:
    explicit SeparatorGuard(QChar c)
        : old_(GetDecimalSeparator())
    {
        SetDecimalSeparator(c);
    }
    ~SeparatorGuard() { SetDecimalSeparator(old_); }

private:
    QChar old_;
};

// Fixture: private home and a fresh global state, freed afterwards. The
// current folder is put back too: the program moves it (to a map's or a
// point table's folder), and a later test in the same process must not be
// left in a removed home.
class GlobalStateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TempHome> home;

private:
    QString startFolder_;
};

// The interpreter of the python oracles: Debian's own, for which
// scripts/test.sh installs numpy, shapely, ezdxf and matplotlib, whatever
// python3 comes first on PATH; "python3" only where there is none.
QString OraclePython();

// Runs a command line and returns its standard output; the exit code goes
// to *exitCode when given. Used to ask independent oracles (python3, iconv);
// "python3" runs OraclePython().
QByteArray RunCommand(const QString& program, const QStringList& args,
                      const QByteArray& input = QByteArray(), int* exitCode = nullptr);
// True when the program is on PATH (oracle tests skip without it);
// "python3" asks for OraclePython().
bool HaveProgram(const QString& program);

QString SourcePath(const QString& rel); // path inside the source tree
QString BinaryPath(const QString& rel); // path inside the build tree
// The whole file; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
QString ToolPath();                      // the map tool, bin/tvdtool
QString SymbolTablePath(const char* name); // a staged table of bin/SYMBOLE
