#include "platform/Cp1250.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const char* kSample =
    "; leading comment\n"
    "[Main]\n"
    "Name = Łódź  \n"
    "name=second\n"
    "Formula=a=b=c\n"
    "List=1;2;3\n"
    "Quoted=\"x, y\"\n"
    "Escaped=C:\\MAPY\\n\n"
    ";Commented=1\n"
    "Empty=\n"
    "\n"
    "[main]\n"
    "Other=from the second section\n"
    "[Liczby]\n"
    "Dec=12\n";

} // namespace

TEST(IniFile, WindowsSemanticsOfSectionsKeysAndValues)
{
    IniFile ini;
    ini.LoadFromText(QString::fromUtf8(kSample));
    struct Case {
        const char* section;
        const char* key;
        const char* expected; // nullptr: the default
    } cases[] = {
        {"MAIN", "NAME", "Łódź"},          // names ignore case, value trimmed
        {"main", "name", "Łódź"},          // the first of two equal keys wins
        {"Main", "Formula", "a=b=c"},      // only the first '=' separates
        {"Main", "List", "1;2;3"},         // ';' inside a value is no comment
        {"Main", "Quoted", "\"x, y\""},    // no quoting
        {"Main", "Escaped", "C:\\MAPY\\n"}, // no escapes
        {"Main", "Commented", nullptr},
        {"Main", "Empty", ""},             // present but empty: not the default
        {"Main", "Other", nullptr},        // a second [main] is never seen
        {"liczby", "dec", "12"},
        {"Missing", "Dec", nullptr},
    };
    for (const Case& c : cases) {
        const QString got = ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                           QStringLiteral("<def>"));
        EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<def>"))
            << c.section << "/" << c.key;
    }
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("MAIN"), QStringLiteral("empty")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Commented")));
}

TEST(IniFile, IntegersAndBooleans)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+7", 7},
        {"$FF", 255},
        {"0x10", 16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", -99},
        {"99999999999999999999", -99},
        {"1.5", -99},
        {"1e3", -99},
        {"abc", -99},
        {"", -99},
        {"12abc", -99},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.LoadFromText(QStringLiteral("[S]\nK=") + QString::fromUtf8(c.text) + QStringLiteral("\n"));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -99), c.expected) << c.text;
    }
    IniFile ini;
    ini.LoadFromText(QStringLiteral("[S]\nTwo=2\nZero=0\nWord=True\n"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Two"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Zero"), true));
    // Booleans are integers: a word reads as the default.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Word"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Word"), false));
}

// A file with LF line ends and Windows-1250 letters is read; rewriting it
// keeps comments, blank lines and unknown lines, writes CR LF and
// Windows-1250, puts new keys at the end of their section (before its blank
// lines) and new sections at the end.
TEST(IniFile, RewriteKeepsCommentsAndWritesCp1250WithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    const QByteArray original = cp1250::encode(QStringLiteral(
        "; komentarz zażółć\n"
        "[Tervanda]\n"
        "; opis\n"
        "Path=C:\\Zentrix\n"
        "garbage line\n"
        "\n"
        "[Inne]\n"
        "A=1\n"));
    ASSERT_TRUE(writeBytes(path, original));

    IniFile ini(path);
    ASSERT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadString(QStringLiteral("tervanda"), QStringLiteral("path"), QString()),
              QStringLiteral("C:\\Zentrix"));
    ini.WriteString(QStringLiteral("TERVANDA"), QStringLiteral("KatalogMap"), QStringLiteral("D:\\Mapy\\Łąka"));
    ini.WriteString(QStringLiteral("Tervanda"), QStringLiteral("PATH"), QStringLiteral("E:\\Z"));
    ini.WriteInteger(QStringLiteral("Nowa"), QStringLiteral("N"), -5);
    ASSERT_TRUE(ini.UpdateFile());

    const QByteArray expected = cp1250::encode(QStringLiteral(
        "; komentarz zażółć\r\n"
        "[Tervanda]\r\n"
        "; opis\r\n"
        "Path=E:\\Z\r\n"
        "garbage line\r\n"
        "KatalogMap=D:\\Mapy\\Łąka\r\n"
        "\r\n"
        "[Inne]\r\n"
        "A=1\r\n"
        "[Nowa]\r\n"
        "N=-5\r\n"));
    EXPECT_EQ(readBytes(path), expected);
}

// A value holding a line break would otherwise come back as an extra key
// (or section) of its own.
TEST(IniFile, LineBreaksInValuesCannotInjectLines)
{
    IniFile ini;
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Name"), QStringLiteral("a\r\n[Evil]\nKey=1"));
    IniFile back;
    back.LoadFromText(ini.ToText());
    EXPECT_EQ(back.Sections(), QStringList{QStringLiteral("S")});
    EXPECT_EQ(back.Keys(QStringLiteral("S")), QStringList{QStringLiteral("Name")});
}

// The old file survives a write that fails half-way (a file size limit
// makes every write past 16 bytes fail, for root too), whether the data
// goes through the write buffer or past it.
class IniFileFailedSave : public ::testing::TestWithParam<int> {};

TEST_P(IniFileFailedSave, KeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.ini"));
    const QByteArray old("[Old]\r\nA=1\r\n");
    ASSERT_TRUE(writeBytes(path, old));
    IniFile ini(path);
    ini.WriteString(QStringLiteral("Old"), QStringLiteral("Long"), QString(GetParam(), QLatin1Char('x')));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ini.UpdateFile();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.ini")});
}

INSTANTIATE_TEST_SUITE_P(Sizes, IniFileFailedSave, ::testing::Values(4096, 200000));

// The temporary cannot be made beside the file. Root writes into folders
// without write permission, so the folder is made unwritable for root too:
// mounted read-only (in a child process with mounts of its own), and, run
// always, a plain file standing where the folder should be.
TEST(IniFile, UnwritableFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.ini"));
    const QByteArray old("[Old]\r\nA=1\r\n");
    ASSERT_TRUE(writeBytes(path, old));
    IniFile ini(path);
    ini.WriteInteger(QStringLiteral("Old"), QStringLiteral("A"), 2);

    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("plain")), "not a folder"));
    EXPECT_FALSE(ini.SaveAs(dir.filePath(QStringLiteral("plain/keep.ini"))));
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("plain"))), "not a folder");

    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray folder = QFile::encodeName(dir.path());
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0
            || mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(77);
        const bool ok = ini.UpdateFile();
        _exit(!ok && readBytes(path) == old ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != 77) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write into a read-only folder did not fail cleanly";
    }

    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("keep.ini"), QStringLiteral("plain")}));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(IniFile(path).ReadInteger(QStringLiteral("Old"), QStringLiteral("A"), 0), 2);
}

TEST(IniFile, MissingFileIsEmpty)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(ini.Loaded());
    EXPECT_TRUE(ini.Sections().isEmpty());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 7), 7);
}
