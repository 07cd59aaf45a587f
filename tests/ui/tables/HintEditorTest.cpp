// The K-1 hint editor: browsing changes nothing, the style boxes edit the
// bits of Styl, and the browser reads what was stored.
#include "ui/MainFormFixture.h"

#include "ui/tables/DBControls.h"
#include "ui/tables/K1.h"
#include "ui/tables/K1_edit.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class HintEditorTest : public MainFormTest {
protected:
    void Begin()
    {
        home->CopyShippedData();
        Start();
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QList<QStringList> Dump(const QString& path)
    {
        ParadoxTable t;
        EXPECT_TRUE(t.Open(QFileInfo(path).absolutePath(), QFileInfo(path).fileName()));
        QList<QStringList> out;
        for (int r = 0; r < t.RecordCount(); ++r) {
            QStringList row;
            for (int f = 0; f < t.FieldCount(); ++f)
                row << t.Value(r, f).toString();
            out << row;
        }
        return out;
    }
};

} // namespace

// Three records of different styles shown one after another, then the
// close button: the table is the same, byte for byte.
TEST_F(HintEditorTest, HintEditorBrowsingLeavesRecordsUnchanged)
{
    Begin();
    const QString path = K1TablePath(0);
    const QByteArray before = Bytes(path);
    TK1Edit editor(form.get());
    ASSERT_TRUE(editor.OpenTable(path));
    ASSERT_TRUE(editor.LocateID(186)); // Przejście dla pieszych: Styl 0
    const int styles[] = {8, 0, 0};
    for (int expected : styles) {
        editor.DBNavigator->BtnClick(TDBNavigator::nbNext);
        EXPECT_EQ(editor.Ms.State(), TDataSet::dsBrowse);
        EXPECT_EQ(editor.NachylenieRB1->isChecked(), (expected & 8) != 0) << editor.EditOpis->text().toStdString();
    }
    EXPECT_EQ(editor.EditOpis->text(), QStringLiteral("Ogrodzenie nietrwałe"));
    editor.BitBtn1->click();
    EXPECT_EQ(Bytes(path), before);
}

// The style controls follow the record; ticking "Pochylony" on Styl 8 gives
// 9, stored by the close button, and the browser then reads it.
TEST_F(HintEditorTest, HintEditorItalicOnObliqueGivesNine)
{
    Begin();
    const QString path = K1TablePath(0);
    const QList<QStringList> before = Dump(path);
    TK1Edit editor(form.get());
    ASSERT_TRUE(editor.OpenTable(path));
    ASSERT_TRUE(editor.LocateID(187)); // Nazwa ulicy: Styl 8
    EXPECT_TRUE(editor.NachylenieRB1->isChecked());
    EXPECT_FALSE(editor.ItalicCB->isChecked());
    EXPECT_FALSE(editor.UnderlineCB->isChecked());
    editor.ItalicCB->click();
    EXPECT_EQ(editor.Ms.Field(QStringLiteral("Styl")).toInt(), 9);
    QTest::keyClicks(editor.EditTekst, QStringLiteral("Polna"));
    editor.BitBtn1->click();
    const QList<QStringList> after = Dump(path);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int r = 0; r < after.size(); ++r) {
        if (after[r] != before[r]) {
            ++changed;
            EXPECT_EQ(after[r][0], QStringLiteral("187"));
        }
    }
    EXPECT_EQ(changed, 1);
    TK1Record rec;
    ASSERT_TRUE(FindK1RecordByID(0, 187, rec));
    EXPECT_EQ(rec.Styl, 9);
    EXPECT_EQ(rec.Tekst, QStringLiteral("ul. Polna"));

    // Moving on shows the next record's bits, unticked.
    editor.DBNavigator->BtnClick(TDBNavigator::nbNext);
    EXPECT_FALSE(editor.ItalicCB->isChecked());
    EXPECT_FALSE(editor.NachylenieRB1->isChecked());
}

// "edycja" opens the editor on the browser's record; the new group the user
// typed is offered by the browser afterwards.
TEST_F(HintEditorTest, HintEditorFromTheBrowserAddsNewGroups)
{
    Begin();
    TK1Dlg* b = K1Dlg(true);
    b->Kod->setText(QStringLiteral("KRZEW"));
    b->KodExit();
    ModalDialogRunner() = [](QDialog& d) {
        auto* editor = qobject_cast<TK1Edit*>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        EXPECT_EQ(editor->EditKODL->text(), QStringLiteral("KRZEW"));
        QTest::keyClicks(editor->EditGrupa, QStringLiteral(" ozdobne"));
        return int(QDialog::Accepted);
    };
    b->EditBtnClick();
    ModalDialogRunner() = nullptr;
    EXPECT_GE(b->GrupaCB->findText(QStringLiteral("Roślinność ozdobne")), 0);
    TK1Record r;
    ASSERT_TRUE(b->CurrentRecord(r));
    EXPECT_EQ(r.KODL, QStringLiteral("KRZEW"));
}
