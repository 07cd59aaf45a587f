// The hidden File > Export > "&DXF": the save dialog on its DXF filter
// with the extension "dxf", the recoding tables proposed for the export,
// the file written, and the dialog's filter and extension back afterwards.
#include "ui/commands/RecodeParamsFixture.h"

#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "ui/picking/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

using DxfExportCommandTest = RecodeParamsCommandTest;

} // namespace

// Exports a one-line map to DXF twice, first with the parameters dialog cancelled and then
// accepted. Both passes must propose the same two tables and leave the export dialog and the paper
// cursor as they were before the click. Only the accepted pass may leave a file, whose start, end
// and one vertex are then compared as text.
TEST_F(DxfExportCommandTest, WritesTheMapWithTheExportTables)
{
    home->CopyShippedData();
    Start();
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line->AddPoint(100, 200);
    line->AddPoint(110, 220);
    MapObjects->Add(line);
    for (bool ok : {false, true}) {
        const QString base = home->File(ok ? QStringLiteral("mapa") : QStringLiteral("anulowana"));
        prompt.ExpectSaveFile(base);
        Params(ok);
        // A cursor chosen beforehand shows that the command puts back the one it found, on the
        // cancelled path as well.
        form->SetPaperCursor(crCross);
        form->Menus->Click(QStringLiteral("DXFMn"));
        ASSERT_FALSE(prompt.FileDialogs().empty());
        EXPECT_EQ(prompt.FileDialogs().back().filterIndex, 2);
        ASSERT_EQ(proposed.size(), 2);
        EXPECT_TRUE(proposed[0].endsWith(QStringLiteral("Num2Lit.tkd"))) << proposed[0].toStdString();
        EXPECT_TRUE(proposed[1].endsWith(QStringLiteral("Lin2Lit.tkd"))) << proposed[1].toStdString();
        // The shared export dialog was shown on filter 2; going back to 1 with no extension keeps
        // the DXF choice out of later exports.
        EXPECT_EQ(ExportDlg().FilterIndex, 1);
        EXPECT_TRUE(ExportDlg().DefaultExt.isEmpty());
        EXPECT_EQ(form->PaperCursor(), crCross);
        QFile written(base + QStringLiteral(".dxf"));
        EXPECT_EQ(written.exists(), ok);
        if (ok) {
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            EXPECT_TRUE(bytes.startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n"));
            // The axes change places in the file: the vertex added as (110, 220) is written with
            // 220 first and 110 under group 20.
            EXPECT_TRUE(bytes.contains("\r\n220.0000\r\n 20\r\n110.0000\r\n"));
            EXPECT_TRUE(bytes.endsWith("  0\r\nEOF\r\n"));
        }
    }
    EXPECT_TRUE(prompt.Done());
}
