/*
 * Checks how the texts of Polish.ini reach the properties of a tree of QObjects, and how a form's
 * object name leads to the section its texts come from. The small QObject classes begin with known
 * texts, so a check can tell a translated property from an untouched one. A test writes the file
 * into the test's home directory, builds a tree with make, calls TranslateForm on the root and
 * compares the properties. Both the texts once read and the installed adapter outlive a call, so
 * the fixture resets them before and after each test.
 */
#include "document/IniLang.h"
#include "platform/Cp1250.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QObject>
#include <QStringList>

#include <utility>
#include <vector>

// Components as the generic rules see them: anything with the right
// meta-properties.
class TestForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString windowTitle MEMBER windowTitle)
public:
    QString windowTitle = QStringLiteral("designed");
};

// Caption keys land in text and Hint keys in toolTip, so one object can show that the two are
// handled separately.
class TestLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString toolTip MEMBER toolTip)
public:
    QString text = QStringLiteral("designed");
    QString toolTip = QStringLiteral("designed");
};

// There is no text property here, so a Caption key has to end up in title.
class TestGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title)
public:
    QString title = QStringLiteral("designed");
};

// The property has no WRITE part, so Qt cannot set it and a Caption key for this object must
// change nothing.
class TestReadOnly : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    QString text() const { return QStringLiteral("designed"); }
};

// Only a DisplayLabel key fits this class. A Caption key finds none of the properties it fills on
// the other classes and must be ignored.
class TestField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString displayLabel MEMBER displayLabel)
public:
    QString displayLabel = QStringLiteral("designed");
};

// Four entries leave room for an emptied line (0), the marker (1), a new text (2) and a missing
// key (3), with index 4 as the first one past the end.
class TestMemo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList lines MEMBER lines)
public:
    QStringList lines{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
};

class TestList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList items MEMBER items)
public:
    QStringList items{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
};

namespace {

class IniLangTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        // Texts are kept once the file has been read, so without this a test would see the
        // Polish.ini of the test before it.
        ForgetFormTexts();
        SetFormTextAdapter(nullptr);
    }
    void TearDown() override
    {
        ForgetFormTexts();
        // The adapter a test installs is a local of the test body and is already destroyed here,
        // so the pointer to it must not stay behind.
        SetFormTextAdapter(nullptr);
        GlobalStateTest::TearDown();
    }
    // Replaces Polish.ini as a whole, with Windows-1250 bytes and CRLF line ends. The text must
    // use plain \n, since an existing \r\n would become \r\r\n. The file is closed when f goes out
    // of scope, so the content is on disk before the caller goes on to TranslateForm.
    void WritePolish(const QString& text)
    {
        QString crlf = text;
        crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        QFile f(home->File(QStringLiteral("Polish.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250::encode(crlf));
    }
};

// The parent owns the new object, so the whole tree goes with the form on the test's stack. The
// name matters because ini keys find a component by its objectName.
template <class T>
T* make(QObject* parent, const char* name)
{
    auto* o = new T;
    o->setParent(parent);
    o->setObjectName(QLatin1String(name));
    return o;
}

// Forwards to the generic rules and records which list entries are set.
class RecordingAdapter : public FormTextAdapter {
public:
    void SetLine(QObject* obj, int index, const QString& text) override
    {
        // Recorded before forwarding, so the list shows what was asked for, whatever the generic
        // rule then does with it.
        lines.emplace_back(index, text);
        FormTextAdapter::SetLine(obj, index, text);
    }
    void SetItem(QObject* obj, int index, const QString& text) override
    {
        items.emplace_back(index, text);
        FormTextAdapter::SetItem(obj, index, text);
    }
    // Tells the walk which child is a form of its own. The root, TextDlg_2, gets false here and is
    // translated all the same.
    bool IsForm(const QObject* obj) const override { return obj->objectName() == QLatin1String("OtherForm"); }
    std::vector<std::pair<int, QString>> lines, items;
};

} // namespace

// The suffixes that count are _1 to _9, at the very end of the name. A_2_3 loses its _3 and keeps
// _2, while in A_3_3 the first _3 stands before the end, so nothing is cut.
TEST(IniLang, SectionNameDropsOneTrailingDigitSuffix)
{
    const struct {
        const char* name;
        const char* section;
    } cases[] = {
        {"TextDlg_2", "TextDlg"}, {"TextDlg_1", "TextDlg"}, {"TextDlg_9", "TextDlg"},
        {"TextDlg", "TextDlg"},   {"TextDlg_0", "TextDlg_0"}, {"Dlg_10", "Dlg_10"},
        // Only the first occurrence of a suffix is looked at.
        {"Dlg_1x_1", "Dlg_1x_1"}, {"A_2_3", "A_2"},          {"A_3_3", "A_3_3"},
        {"_1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormSectionName(QLatin1String(c.name)), QLatin1String(c.section)) << c.name;
    EXPECT_EQ(DefaultCharset(), 238);
}

TEST_F(IniLangTest, TranslatesEveryComponentBelowTheForm)
{
    // The section is written in lower case and without the _2 of the form's name, and must still
    // be found. Keys start with the section name, not with TextDlg_2.
    WritePolish(QStringLiteral("; komentarz\n"
                               "[textdlg]\n"
                               "TextDlg.Caption=Wprowadź tekst\n"
                               "textdlg.label1.caption=Wysokość:\n"
                               "TextDlg.Label1.Hint=Wysokość tekstu w mm\n"
                               "TextDlg.Group.Caption=Kąt\n"
                               "TextDlg.Inner.Caption=W grupie\n"
                               "TextDlg.Deep.Caption=Pod komponentem bez nazwy\n"
                               "TextDlg.Blank.Caption=\n"
                               "TextDlg.Blank.Hint=\n"
                               "TextDlg.ReadOnly.Caption=nie\n"
                               "TextDlg.Field.DisplayLabel=Numer\n"
                               "TextDlg.Field.Caption=nie\n"
                               "TextDlg.Memo.lines[0]=\n"
                               "TextDlg.Memo.lines[1]=fsdef\n"
                               "TextDlg.Memo.lines[2]=trzecia\n"
                               "TextDlg.Memo.lines[4]=poza\n"
                               "TextDlg.List.items[0]=\n"
                               "TextDlg.List.items[1]=drugi\n"
                               "TextDlg.List.items[3]=poza\n"
                               "TextDlg.Other.Caption=nie\n"
                               "[Inny]\n"
                               "TextDlg.Label2.Caption=nie\n"));
    RecordingAdapter adapter;
    SetFormTextAdapter(&adapter);
    TestForm form;
    form.setObjectName(QStringLiteral("TextDlg_2"));
    auto* label1 = make<TestLabel>(&form, "Label1");
    auto* label2 = make<TestLabel>(&form, "Label2");
    auto* group = make<TestGroup>(&form, "Group");
    // Inner sits inside Group, yet its key is TextDlg.Inner.Caption: keys name the form and the
    // component, not the path between them.
    auto* inner = make<TestLabel>(group, "Inner");
    // An object without a name has no key of its own, but its children must still be visited.
    auto* unnamed = make<QObject>(&form, "");
    auto* deep = make<TestLabel>(unnamed, "Deep");
    auto* blank = make<TestLabel>(&form, "Blank");
    auto* readOnly = make<TestReadOnly>(&form, "ReadOnly");
    auto* field = make<TestField>(&form, "Field");
    auto* memo = make<TestMemo>(&form, "Memo");
    auto* list = make<TestList>(&form, "List");
    auto* other = make<TestForm>(&form, "OtherForm");
    // The section does hold a key for Other, so this label would change if the walk went into
    // OtherForm.
    auto* otherLabel = make<TestLabel>(other, "Other");

    TranslateForm(&form);

    EXPECT_EQ(form.windowTitle, QStringLiteral("Wprowadź tekst"));
    EXPECT_EQ(label1->text, QStringLiteral("Wysokość:"));
    EXPECT_EQ(label1->toolTip, QStringLiteral("Wysokość tekstu w mm"));
    EXPECT_EQ(label2->text, QStringLiteral("designed")); // key of another section
    EXPECT_EQ(group->title, QStringLiteral("Kąt"));
    EXPECT_EQ(inner->text, QStringLiteral("W grupie"));
    EXPECT_EQ(deep->text, QStringLiteral("Pod komponentem bez nazwy"));
    EXPECT_EQ(blank->text, QStringLiteral("designed")); // empty values leave captions and hints
    EXPECT_EQ(blank->toolTip, QStringLiteral("designed"));
    EXPECT_EQ(readOnly->text(), QStringLiteral("designed"));
    EXPECT_EQ(field->displayLabel, QStringLiteral("Numer"));
    // An empty value empties a memo line; a missing key (or the marker
    // that stands for one) leaves it.
    EXPECT_EQ(memo->lines, (QStringList{QString(), QStringLiteral("b"), QStringLiteral("trzecia"), QStringLiteral("d")}));
    // An empty value leaves an item.
    EXPECT_EQ(list->items, (QStringList{QStringLiteral("x"), QStringLiteral("drugi"), QStringLiteral("z")}));
    // Only existing entries are asked for.
    EXPECT_EQ(adapter.lines, (std::vector<std::pair<int, QString>>{{0, QString()}, {2, QStringLiteral("trzecia")}}));
    // The empty items[0] never reaches SetItem, unlike the empty lines[0], which does reach
    // SetLine. Index 3 is past the end of the list and is not asked for.
    EXPECT_EQ(adapter.items, (std::vector<std::pair<int, QString>>{{1, QStringLiteral("drugi")}}));
    // A form inside the form is not one of its components.
    EXPECT_EQ(otherLabel->text, QStringLiteral("designed"));
}

// Without the file the designed texts stay; the file is looked for again at
// every call until it is there, then read once for the rest of the run.
TEST_F(IniLangTest, FileLookedForUntilFoundThenKept)
{
    TestForm form;
    form.setObjectName(QStringLiteral("MapDlg"));
    auto* label = make<TestLabel>(&form, "Label1");
    // No file exists yet, and this miss must not be remembered, or the next call would leave the
    // texts alone too.
    TranslateForm(&form);
    EXPECT_EQ(form.windowTitle, QStringLiteral("designed"));
    EXPECT_EQ(label->text, QStringLiteral("designed"));

    WritePolish(QStringLiteral("[MapDlg]\nMapDlg.Caption=Parametry mapy\nMapDlg.Label1.Caption=Skala\n"));
    TranslateForm(&form);
    EXPECT_EQ(form.windowTitle, QStringLiteral("Parametry mapy"));
    EXPECT_EQ(label->text, QStringLiteral("Skala"));

    // A second reading would give Zmieniony, so the old caption below proves that the kept texts
    // are used.
    WritePolish(QStringLiteral("[MapDlg]\nMapDlg.Caption=Zmieniony\n"));
    TranslateForm(&form);
    EXPECT_EQ(form.windowTitle, QStringLiteral("Parametry mapy"));
}

#include "IniLangTest.moc"
