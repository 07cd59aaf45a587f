#include "platform/AppPaths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Restores an environment variable when the scope ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray value_;
};

} // namespace

TEST(AppPaths, HomeOverrideHoldsEverything)
{
    TempHome home;
    const QString h = home.Path();
    EXPECT_EQ(AppPaths::DataDir(), h);
    EXPECT_EQ(AppPaths::WritableDir(), h);
    EXPECT_EQ(AppPaths::SharedConfigDir(), h);
    EXPECT_EQ(AppPaths::SettingsFile(), QDir(h).filePath(QStringLiteral("tervanda.ini")));
    // An existing settings file is found whatever its letter case.
    touch(home.File(QStringLiteral("TERVANDA.INI")));
    EXPECT_EQ(AppPaths::SettingsFile(), home.File(QStringLiteral("TERVANDA.INI")));
}

TEST(AppPaths, LookupIgnoresCaseAndTakesBothSeparators)
{
    TempHome home;
    const QString h = home.Path();
    touch(home.File(QStringLiteral("SYMBOLE/SK1_500.DB")));
    touch(home.File(QStringLiteral("LINIE/lk1.db")));
    touch(home.File(QStringLiteral("Mapy/a.txt")));
    touch(home.File(QStringLiteral("Mapy/A.TXT")));
    const struct {
        const char* rel;
        const char* found; // relative to the home; nullptr: not found
    } cases[] = {
        {"SYMBOLE\\SK1_500.DB", "SYMBOLE/SK1_500.DB"},
        {"symbole\\sk1_500.db", "SYMBOLE/SK1_500.DB"},
        {"Symbole/Sk1_500.Db", "SYMBOLE/SK1_500.DB"},
        {"LINIE\\LK1.DB", "LINIE/lk1.db"},
        {"linie//lk1.db", "LINIE/lk1.db"},
        {"mapy\\A.TXT", "Mapy/A.TXT"}, // the exact spelling wins
        {"mapy\\a.txt", "Mapy/a.txt"},
        {"SYMBOLE\\SK1_1000.DB", nullptr},
        {"NIE\\lk1.db", nullptr},
    };
    for (const auto& c : cases) {
        const QString got = AppPaths::FindCaseInsensitive(h, QString::fromUtf8(c.rel));
        EXPECT_EQ(got, c.found ? QDir(h).filePath(QString::fromUtf8(c.found)) : QString()) << c.rel;
    }
    // A file that does not exist is placed where it would be.
    EXPECT_EQ(AppPaths::DataFile(QStringLiteral("SYMBOLE\\new.db")), home.File(QStringLiteral("SYMBOLE/new.db")));
    EXPECT_EQ(AppPaths::DataFile(QStringLiteral("symbole\\sk1_500.db")),
              home.File(QStringLiteral("SYMBOLE/SK1_500.DB")));
}

// Without the override, the data staged beside the executables is found
// there, and the shared settings follow the XDG configuration folder.
TEST(AppPaths, WithoutOverrideDataComesFromBesideTheProgram)
{
    EnvGuard home("TERVANDA_HOME");
    EnvGuard xdg("XDG_CONFIG_HOME");
    qunsetenv("TERVANDA_HOME");
    EXPECT_EQ(QFileInfo(AppPaths::ProgramDir()).canonicalFilePath(), QFileInfo(BinaryPath(QStringLiteral("bin"))).canonicalFilePath());
    const QString polish = AppPaths::DataFile(QStringLiteral("polish.INI"));
    EXPECT_EQ(QFileInfo(polish).canonicalFilePath(),
              QFileInfo(BinaryPath(QStringLiteral("bin/Polish.ini"))).canonicalFilePath());
    qputenv("XDG_CONFIG_HOME", "/some/where");
    EXPECT_EQ(AppPaths::SharedConfigDir(), QStringLiteral("/some/where"));
}
