/*
 * Checks TranslateForm, which puts the texts of a Polish.ini from the test's home folder onto the
 * widgets of a Qt form. The fixture drops the loaded form texts around each test. Two tests write
 * a small file of their own through WritePolish, one runs with no file, and one uses the file
 * staged by the build. A text is found by a key made of the form's name, the widget's object name
 * and a property, so the forms built here must carry matching object names. The file has to be in
 * the home folder before TranslateForm is called.
 */
#include "platform/Cp1250.h"
#include "support/TestSupport.h"
#include "ui/FormTranslate.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

class FormTranslateTest : public GlobalStateTest {
protected:
    // The base SetUp runs first. Dropping the form texts after it means that nothing loaded by an
    // earlier test can answer for this one.
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        ForgetFormTexts();
    }
    // The loaded texts and the adapter outlast a single test, so both are cleared here before the
    // base class takes its own state down.
    void TearDown() override
    {
        ForgetFormTexts();
        SetFormTextAdapter(nullptr);
        GlobalStateTest::TearDown();
    }
    // Takes text with bare LF ends, since a CR LF already present would gain a second CR. A failed
    // open ends only this helper, not the calling test. The QFile closes and flushes when the
    // helper returns, so the whole file can be read by the next statement of the test.
    void WritePolish(const QString& text)
    {
        QString crlf = text;
        crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        QFile f(home->File(QStringLiteral("Polish.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250::encode(crlf));
    }
};

// Hands the same pointer back, so that a widget can be named, stored in a member and added to a
// layout in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The map-paste dialog's kind of form: labels, buttons, an edit, a radio
// group, a combo box, memos and a tabbed notebook.
struct PasteForm {
    // The only member held by value. The pointers below own nothing: those widgets are descendants
    // of dlg and are deleted with it, so they must not be used once the PasteForm is gone.
    QDialog dlg;
    QLabel* label;
    QPushButton* ok;
    QLineEdit* edit;
    QGroupBox* insert;
    QComboBox* combo;
    QPlainTextEdit* memo;
    QTextEdit* rich;
    QTabWidget* tabs;
    QWidget* page;
    QDialog* child;
    QLabel* childLabel;

    PasteForm()
    {
        // The keys in kPastePolish say MPasteDlg without the _2, so every translated text on this
        // form also checks that the numeric suffix is left out of the lookup.
        dlg.setObjectName(QStringLiteral("MPasteDlg_2"));
        dlg.setWindowTitle(QStringLiteral("Paste"));
        auto* layout = new QVBoxLayout(&dlg);
        layout->addWidget(label = named(new QLabel(QStringLiteral("Scale")), "Label1"));
        layout->addWidget(ok = named(new QPushButton(QStringLiteral("OK")), "OKBtn"));
        layout->addWidget(edit = named(new QLineEdit(QStringLiteral("500")), "CustomScaleEd"));
        layout->addWidget(insert = named(new QGroupBox(QStringLiteral("Place")), "InsertRB"));
        // Given insert as its parent, the layout makes the radio buttons direct children of the
        // group box, which is the only level that radioTexts searches.
        auto* radios = new QVBoxLayout(insert);
        for (const char* text : {"mouse", "same", "corners"})
            radios->addWidget(new QRadioButton(QLatin1String(text)));
        layout->addWidget(combo = named(new QComboBox, "HeightCB"));
        combo->addItems({QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("1.8")});
        // The closing line feed gives the editor a fourth, empty block after "three". The lines[3]
        // entry aims at that block, and the test expects it to count as past the end.
        layout->addWidget(memo = named(new QPlainTextEdit(QStringLiteral("one\ntwo\nthree\n")), "Memo1"));
        layout->addWidget(rich = named(new QTextEdit, "Memo2"));
        rich->setPlainText(QStringLiteral("alpha\nbeta"));
        layout->addWidget(tabs = named(new QTabWidget, "Notebook"));
        tabs->addTab(page = named(new QWidget, "Page1"), QStringLiteral("Options"));
        tabs->addTab(named(new QWidget, "Page2"), QStringLiteral("Units"));
        // A second dialog inside the first, with a label that repeats the name Label1. A walk that
        // went into it would find MPasteDlg.Label1.Caption and change the wrong label.
        child = named(new QDialog(&dlg), "ChildDlg");
        childLabel = named(new QLabel(QStringLiteral("Scale"), child), "Label1");
    }
};

// Mixes texts that must arrive with entries that must not. The values "nie" and "poza" should show
// up nowhere: they sit on an edit's caption, on the nested dialog and on indexes past the end of a
// list or memo. Empty values are there because items and memo lines treat them differently. The
// literal is UTF-8, so it has to go through fromUtf8.
const char* kPastePolish =
    "[MPasteDlg]\n"
    "MPasteDlg.Caption=Parametry wstawienia mapy\n"
    "MPasteDlg.Label1.Caption=Skala mapy wstawianej\n"
    "MPasteDlg.OKBtn.Caption=OK\n"
    "MPasteDlg.OKBtn.Hint=Zatwierdź\n"
    "MPasteDlg.CustomScaleEd.Caption=nie\n"
    "MPasteDlg.CustomScaleEd.Hint=Mianownik skali\n"
    "MPasteDlg.InsertRB.Caption=Miejsce wstawienia\n"
    "MPasteDlg.InsertRB.items[0]=pokażę myszką\n"
    "MPasteDlg.InsertRB.items[1]=\n"
    "MPasteDlg.InsertRB.items[2]=wpasuj lewe górne narożniki\n"
    "MPasteDlg.InsertRB.items[3]=poza\n"
    "MPasteDlg.HeightCB.items[0]=\n"
    "MPasteDlg.HeightCB.items[2]=1,8\n"
    "MPasteDlg.HeightCB.items[3]=poza\n"
    "MPasteDlg.Memo1.lines[1]=\n"
    "MPasteDlg.Memo1.lines[2]=trzy\n"
    "MPasteDlg.Memo1.lines[3]=poza\n"
    "MPasteDlg.Memo1.lines[4]=poza\n"
    "MPasteDlg.Memo2.lines[0]=alfa\n"
    "MPasteDlg.Memo2.lines[2]=poza\n"
    "MPasteDlg.Page1.Caption=Opcje\n"
    "MPasteDlg.ChildDlg.Caption=nie\n";

// Qt returns children in the order they were added, so position n in the result matches items[n]
// in the file.
QStringList radioTexts(const QGroupBox* box)
{
    QStringList out;
    for (const QRadioButton* r : box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        out << r->text();
    return out;
}

QStringList comboTexts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

TEST_F(FormTranslateTest, WidgetsTakeTheirTexts)
{
    WritePolish(QString::fromUtf8(kPastePolish));
    PasteForm f;
    TranslateForm(&f.dlg);

    EXPECT_EQ(f.dlg.windowTitle(), QStringLiteral("Parametry wstawienia mapy"));
    EXPECT_EQ(f.label->text(), QStringLiteral("Skala mapy wstawianej"));
    EXPECT_EQ(f.ok->toolTip(), QStringLiteral("Zatwierdź"));
    // An edit's text is the user's, not a caption; its hint is translated.
    EXPECT_EQ(f.edit->text(), QStringLiteral("500"));
    EXPECT_EQ(f.edit->toolTip(), QStringLiteral("Mianownik skali"));
    EXPECT_EQ(f.insert->title(), QStringLiteral("Miejsce wstawienia"));
    // Items: an empty value leaves the item, entries past the end are not
    // added.
    EXPECT_EQ(radioTexts(f.insert), (QStringList{QStringLiteral("pokażę myszką"), QStringLiteral("same"),
                                                 QStringLiteral("wpasuj lewe górne narożniki")}));
    // Three cases in one list: items[0] is empty and leaves 1.0, items[1] has no key and leaves
    // 1.5, items[2] turns 1.8 into 1,8. The entry for items[3] adds nothing.
    EXPECT_EQ(comboTexts(f.combo), (QStringList{QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("1,8")}));
    // Memo lines: an empty value empties the line, a missing key leaves it,
    // lines past the end are not added.
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("one\n\ntrzy\n"));
    EXPECT_EQ(f.rich->toPlainText(), QStringLiteral("alfa\nbeta"));
    EXPECT_EQ(f.tabs->tabText(0), QStringLiteral("Opcje"));
    // A tab's label comes from the Caption of its page widget. Page2 has no key, so its designed
    // label stays.
    EXPECT_EQ(f.tabs->tabText(1), QStringLiteral("Units"));
    // A dialog owned by the form is a form of its own.
    EXPECT_EQ(f.child->windowTitle(), QString());
    EXPECT_EQ(f.childLabel->text(), QStringLiteral("Scale"));
}

// No Polish.ini is written here, so every lookup comes back without a text and the form must keep
// what its constructor gave it.
TEST_F(FormTranslateTest, MissingFileLeavesTheDesignedTexts)
{
    PasteForm f;
    TranslateForm(&f.dlg);
    EXPECT_EQ(f.dlg.windowTitle(), QStringLiteral("Paste"));
    EXPECT_EQ(f.label->text(), QStringLiteral("Scale"));
    EXPECT_EQ(comboTexts(f.combo), (QStringList{QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("1.8")}));
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("one\ntwo\nthree\n"));
    EXPECT_EQ(f.tabs->tabText(0), QStringLiteral("Options"));
}

// Menus are pop-up windows but belong to the form: their commands are
// translated with it.
TEST_F(FormTranslateTest, MenuCommandsBelongToTheForm)
{
    WritePolish(QStringLiteral("[MainForm]\n"
                               "MainForm.FileMenu.Caption=&Plik\n"
                               "MainForm.OpenItem.Caption=&Otwórz...\n"
                               "MainForm.OpenItem.Hint=Otwiera mapę\n"));
    QMainWindow main;
    main.setObjectName(QStringLiteral("MainForm"));
    // addMenu creates the menu under the menu bar and not directly under the window, so the
    // translation has to go down more than one level to reach it.
    QMenu* file = named(main.menuBar()->addMenu(QStringLiteral("&File")), "FileMenu");
    QAction* open = named(new QAction(QStringLiteral("&Open"), file), "OpenItem");
    file->addAction(open);
    TranslateForm(&main);
    EXPECT_EQ(file->title(), QStringLiteral("&Plik"));
    EXPECT_EQ(open->text(), QStringLiteral("&Otwórz..."));
    // Without a hint of its own, a QAction's tool tip falls back to its text, so this value can
    // only come from the Hint key.
    EXPECT_EQ(open->toolTip(), QStringLiteral("Otwiera mapę"));
}

// The shipped file, as the build stages it beside the program, reaches a
// form: written in Windows-1250 with CR LF (iconv reads it back to the UTF-8
// source).
TEST_F(FormTranslateTest, ShippedFileIsStagedAndRead)
{
    const QString staged = BinaryPath(QStringLiteral("bin/Polish.ini"));
    QFile source(SourcePath(QStringLiteral("data/Polish.ini.txt")));
    QFile built(staged);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray bytes = built.readAll();
    // Equal counts mean that each LF has a CR before it. The file was opened without text mode, so
    // the bytes are as they lie on disk.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // Only the comparison with the source depends on iconv. The line end check above and the form
    // check below run without it.
    if (HaveProgram(QStringLiteral("iconv"))) {
        int rc = -1;
        QByteArray utf8 = RunCommand(QStringLiteral("iconv"),
                                     {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), staged},
                                     QByteArray(), &rc);
        ASSERT_EQ(rc, 0);
        // The source has bare LF ends, so the staged text is brought to the same form before the
        // two are compared byte for byte.
        utf8.replace("\r\n", "\n");
        EXPECT_EQ(utf8, source.readAll());
    }

    // From here the shipped file is read through the home folder, by the same route as the files
    // written by WritePolish.
    home->CopyShippedData();
    QMainWindow main;
    main.setObjectName(QStringLiteral("MainForm"));
    TranslateForm(&main);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Przeglądarka TVD 1.0"));
}
