// The EWMAPA and point-file commands: the hidden exports "&EWMAPA (bez
// rozwarstwienia)" with its layer names and "EWMAPA (z &rozwarstwieniem)"
// with its ".wrs" message, the six imports of File > Import (two of them
// also under Points), each one undo step with the map refreshed, and
// Topology > "Eksport działek" > "&EWMAPA" through the parcel picker.
#include "ui/commands/RecodeParamsFixture.h"

#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "geodesy/parcels/window/dzexp_dlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives each command by its menu item's name and checks the files, dialogs and map it leaves. A
// click runs the whole command before it returns, so file names and messages are queued on prompt,
// and the dialog answers set with Answer(), before the click.
class EwmapaCommandTest : public RecodeParamsCommandTest {
protected:
    // Every dialog answered with OK: the recoding parameters (their tables
    // kept), the two names (kept, or set), and the parcel picker with every
    // parcel chosen.
    void Answer(const QString& First = QString(), const QString& Second = QString())
    {
        // First and Second are captured by value because the runner is called long after Answer()
        // has returned. It stays in place until the next Answer() replaces it.
        ModalDialogRunner() = [this, First, Second](QDialog& d) {
            // The empty branch is deliberate: AnswerParams has already answered the dialog when it
            // returns true.
            if (AnswerParams(d, true)) {
            } else if (&d == static_cast<QDialog*>(&GetTwoStringsDlg())) {
                titles << d.windowTitle();
                // The texts are read before any is replaced, so names holds what the command
                // proposed, not what the test typed.
                names = {GetTwoStringsDlg().Edit1->text(), GetTwoStringsDlg().Edit2->text()};
                // Null and empty differ here: a null argument keeps the proposed text, while a
                // non-null empty string would clear it.
                if (!First.isNull())
                    GetTwoStringsDlg().Edit1->setText(First);
                if (!Second.isNull())
                    GetTwoStringsDlg().Edit2->setText(Second);
                d.accept();
            } else if (&d == static_cast<QDialog*>(&DzExportDlg())) {
                DzExportDlg().IncAllBtnClick();
                d.accept();
            } else {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                // ADD_FAILURE does not stop the test, so the dialog is rejected to let the command
                // end instead of waiting for a user.
                d.reject();
            }
            return d.result();
        };
    }
    static QByteArray Read(const QString& Path)
    {
        QFile f(Path);
        // A failed open is recorded but the test goes on; the empty result then fails the caller's
        // content check too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
        return f.readAll();
    }
    QString WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = home->File(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        // The bytes reach the disk when f is closed on leaving the function, before the command
        // opens the path. Writing a name again replaces the old content.
        return path;
    }
    // titles grows with every two-names dialog answered, while names keeps just the last pair.
    QStringList titles, names;
};

} // namespace

TEST_F(EwmapaCommandTest, ExportsWithAndWithoutLayers)
{
    home->CopyShippedData();
    Start();
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line->AddPoint(1, 2);
    line->AddPoint(3, 4);
    MapObjects->Add(line);
    // Without layers: the two layer names proposed, the second changed.
    prompt.ExpectSaveFile(home->File(QStringLiteral("a.ewm")));
    Answer(QString(), QStringLiteral("OPISY"));
    form->Menus->Click(QStringLiteral("EwmapaMn"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Eksport EWMAPA")});
    EXPECT_EQ(names, (QStringList{QStringLiteral("LINIE"), QStringLiteral("TEKSTY")}));
    // This has to be an ASSERT, since the next lines index both entries.
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_TRUE(proposed[0].endsWith(QLatin1String("Num2Lit.tkd"))) << proposed[0].toStdString();
    EXPECT_TRUE(proposed[1].endsWith(QLatin1String("Lin2Num.tkd"))) << proposed[1].toStdString();
    const QByteArray plain = Read(home->File(QStringLiteral("a.ewm")));
    EXPECT_TRUE(plain.startsWith("mtTypExportu=2\r\n****\r\nLINIE 151\r\n0 0 16 ")) << plain.toStdString();
    // The map has no texts, yet the second section is still written: its heading, with the changed
    // name, ends the file.
    EXPECT_TRUE(plain.endsWith("\r\n**\r\nOPISY 249\r\n")) << plain.toStdString();
    // With layers: the ".wrs" list beside it, and the message naming it.
    MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), 0, 0, 1.3, 0, false));
    prompt.ExpectSaveFile(home->File(QStringLiteral("b.ewm")));
    prompt.ExpectMessage(QStringLiteral("Listę warstw zapisałem w pliku ") + home->File(QStringLiteral("b.wrs")));
    Answer();
    form->Menus->Click(QStringLiteral("EWMAPAMn1"));
    EXPECT_TRUE(Read(home->File(QStringLiteral("b.ewm"))).contains("\r\n****\r\n0 151\r\n"));
    // Each layer gives an "l" row and a "t" row. DROGI is listed although the line was exported
    // under 0.
    EXPECT_EQ(Read(home->File(QStringLiteral("b.wrs"))), "l 0\r\nt 0\r\nl DROGI 0\r\nt DROGI 0\r\n");
}

TEST_F(EwmapaCommandTest, ImportsAreOneUndoStepEach)
{
    home->CopyShippedData();
    Start();
    // The length is given because the data holds zero bytes, which would otherwise end it early.
    // "\x01" stands apart from "7" since a hex escape takes every hex digit that follows.
    const QByteArray p89("\x01" "7\0\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\xf0\x3f" "\0\0\0\0\0\0\0\x40" "\0\0\0\0\0\0\0\0", 35);
    const struct {
        const char* item;
        const char* name;
        QByteArray content;
        bool recode;
    } cases[] = {
        {"EWMAPA1", "r.ewm", "****\r\nDROGI 23\r\n0 16 1 2 3 4 0 0.50\r\n", true},
        {"EMAPApunkty1", "p.txt", "1 10 20 0 T\r\n2 30 40\r\n", false},
        {"EWMAPAdziaki1", "d.txt", "A\r\n0 0\r\n2\r\n1 10 20 0 T\r\n2 30 40\r\n\r\n", false},
        {"TekstowyXYH1", "t.txt", "1;10;20;3;K\r\n", false},
        {"TekstowyXYH2", "t.txt", "1;10;20;3;K\r\n", false},
        {"P89punkty1", "p.p89", p89, false},
        {"P891", "p.p89", p89, false},
    };
    for (const auto& c : cases) {
        const QString path = WriteFile(QLatin1String(c.name), c.content);
        const int before = MapObjects->Count();
        // Without this the two entries of the recoding case would still be there when the next
        // case expects none.
        proposed.clear();
        prompt.ExpectOpenFile(path);
        Answer();
        form->Menus->Click(QLatin1String(c.item));
        EXPECT_EQ(proposed.size(), c.recode ? 2 : 0) << c.item;
        if (c.recode) {
            EXPECT_TRUE(proposed[0].endsWith(QLatin1String("Lit2Num.tkd"))) << proposed[0].toStdString();
            EXPECT_TRUE(proposed[1].isEmpty());
            // The layer exists just in the imported file, so finding it in the combo shows that
            // the window was refreshed as well as the map.
            EXPECT_GE(form->LayerCombo->findText(QStringLiteral("DROGI"), Qt::MatchContains), 0);
        }
        EXPECT_GT(MapObjects->Count(), before) << c.item;
        // One Undo must take back the whole import. If the two points of p.txt were two steps, the
        // count would stay at before + 1. It also gives the next case the same starting map.
        UndoList->Undo();
        EXPECT_EQ(MapObjects->Count(), before) << c.item;
    }
}

TEST_F(EwmapaCommandTest, EwaWithoutAPointTableSaysSo)
{
    Start();
    const QString path = WriteFile(QStringLiteral("o.ewa"), "2\r\n\r\na\r\n1\r\n0\r\n");
    prompt.ExpectOpenFile(path);
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę punktów z Zentrix"));
    form->Menus->Click(QStringLiteral("EWA1"));
    // The file was chosen, but the command stops at the message and adds nothing.
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(EwmapaCommandTest, ParcelExportThroughThePicker)
{
    Start();
    // This point lies on the parcel's first vertex, so that vertex is exported under the point's
    // name: "P" and "5" give "P5".
    MapObjects->Add(new T_Free_Point(QStringLiteral("5"), 0, 0, 0, QString(), 0, clBlack));
    auto* parcel = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    parcel->Name = QStringLiteral("12");
    parcel->AddPoint(0, 0);
    parcel->AddPoint(0, 10);
    parcel->AddPoint(10, 10);
    MapObjects->Add(parcel);
    prompt.ExpectSaveFile(home->File(QStringLiteral("dz.txt")));
    // The first text goes before the parcel's name and the second before the point names, hence
    // "D12" and "P5" below.
    Answer(QStringLiteral("D"), QStringLiteral("P"));
    form->Menus->Click(QStringLiteral("EWMAPA2"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Eksport EWMapa")});
    // Both fields are proposed empty; QString compares null and empty as equal.
    EXPECT_EQ(names, (QStringList{QString(), QString()}));
    const QByteArray out = Read(home->File(QStringLiteral("dz.txt")));
    EXPECT_TRUE(out.startsWith("D12\r\n0 0\r\n3\r\n         P5                0.00       0.00       80  T\r\n"))
        << out.toStdString();
    // A vertex without a free point is written with a number of its own.
    EXPECT_TRUE(out.contains("\r\n         PW1               0.00      10.00       80  T\r\n")) << out.toStdString();
}
