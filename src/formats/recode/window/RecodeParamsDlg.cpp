/*
 * Lets the user name the files of the three recoding tables and loads them into the lists that
 * SymbolList(), LineList() and LayerList() return. Execute() fills two of the edits and runs the
 * dialog modally; the OK button leads to OKBtnClick(), which loads the tables before it closes the
 * dialog, so a true answer comes after the loading. The search and edit buttons work on one row's
 * edit and load nothing here. LoadSymbolTab() fills the symbol list without showing the dialog.
 */
#include "formats/recode/window/RecodeParamsDlg.h"

#include "document/Utils.h"
#include "formats/recode/window/RecodeDlg.h"
#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"
#include "ui/ModalDialog.h"
#include "ui/FormTranslate.h"
#include "ui/buttons/DialogButtons.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Kept between commands, so the layer edit still holds its last text at the next Execute(). It is
// made on demand because a widget needs the application object to exist first.
std::unique_ptr<TRecodeParamsDlg> params;

} // namespace

TRecodeParamsDlg::TRecodeParamsDlg(QWidget* parent)
    : QDialog(parent),
      OpenDialog(TFileDialog::fdOpen, QStringLiteral("Table kodów (*.tkd)|*.tkd|Wszystkie pliki (*.*)|*.*"))
{
    setObjectName(QStringLiteral("RecodeParamsDlg"));
    setWindowTitle(QStringLiteral("Parametry zamiany kodów"));
    setModal(true);
    OpenDialog.DefaultExt = QStringLiteral("tkd");
    OpenDialog.InitialDir = SymbolsFilePath(QString());

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto row = [&](int r, const QString& label, const char* edit, const char* search, const char* editBtn,
                         QLineEdit*& e, QPushButton*& s, QPushButton*& b) {
        grid->addWidget(new QLabel(label, this), 2 * r, 0, 1, 3);
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(edit));
        s = NamedButton(this, search, QStringLiteral("Szukaj..."));
        b = NamedButton(this, editBtn, QStringLiteral("Edytuj..."));
        grid->addWidget(e, 2 * r + 1, 0);
        grid->addWidget(s, 2 * r + 1, 1);
        grid->addWidget(b, 2 * r + 1, 2);
        // The capture copies the pointer held by e at this moment, so the edit must be created
        // before the connections.
        connect(s, &QPushButton::clicked, this, [this, e] { SearchClick(e); });
        connect(b, &QPushButton::clicked, this, [this, e] { EditClick(e); });
    };
    row(0, QStringLiteral("Tabela do przekodowania symboli:"), "SymbolTable", "SymbolSearchBtn", "SymbolEditBtn",
        SymbolTable, SymbolSearchBtn, SymbolEditBtn);
    row(1, QStringLiteral("Tabela do przekodowania linii:"), "LineTable", "LineSearchBtn", "LineEditBtn", LineTable,
        LineSearchBtn, LineEditBtn);
    row(2, QStringLiteral("Tabela do przekodowania nazw warstw"), "LayerTable", "LayerSearchBtn", "LayerEditBtn",
        LayerTable, LayerSearchBtn, LayerEditBtn);
    layout->addLayout(grid);
    auto* note = new QLabel(QStringLiteral("Uwaga! Jeżeli nie chcemy robić \r\nprzekodowania, okienko z nazwą \r\n"
                                           "tabeli należy pozostawić puste"),
                            this);
    note->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(note);
    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"), .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    resize(460, 260);
    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

bool TRecodeParamsDlg::Execute(const QString& SymFName, const QString& LineFName)
{
    // SymbolsFilePath() of an empty name gives a folder, as InitialDir uses it. An empty name
    // therefore stays empty, which LoadTable() takes as no table.
    SymbolTable->setText(SymFName.isEmpty() ? QString() : SymbolsFilePath(SymFName));
    LineTable->setText(LineFName.isEmpty() ? QString() : SymbolsFilePath(LineFName));
    return ShowModal(*this) == QDialog::Accepted;
}

void TRecodeParamsDlg::LoadTable(TRecodeTable& List, const QString& Text)
{
    // Cleared before the checks, so that a blank name or a missing file does not leave the
    // previous table in force.
    List.Clear();
    if (StripSpacesAndTabs(Text).isEmpty())
        return;
    // Only the file access uses the normalized name; the messages show the text as it was typed.
    const QString name = AppPaths::NormalizeSeparators(Text);
    if (!QFileInfo(name).isFile()) {
        Prompt().Message(QStringLiteral("Brak pliku: ") + Text, UserPrompt::Kind::Warning);
        return;
    }
    QString error;
    if (!LoadRecodeTable(List, name, &error))
        ShowError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(Text, error));
}

void TRecodeParamsDlg::OKBtnClick()
{
    ClearTables();
    LoadTable(SymbolList(), SymbolTable->text());
    LoadTable(LineList(), LineTable->text());
    LoadTable(LayerList(), LayerTable->text());
    // Reached even when a table was reported as missing or unreadable: the dialog is accepted all
    // the same.
    done(QDialog::Accepted);
}

void TRecodeParamsDlg::LoadSymbolTab(const QString& Name)
{
    LoadTable(SymbolList(), Name);
}

void TRecodeParamsDlg::SearchClick(QLineEdit* Edit)
{
    // One OpenDialog serves the three rows, so the name chosen for another row is dropped first.
    // Cancelling leaves the edit as it was.
    OpenDialog.FileName.clear();
    if (OpenDialog.Execute())
        Edit->setText(OpenDialog.FileName);
}

void TRecodeParamsDlg::EditClick(QLineEdit* Edit)
{
    if (StripSpacesAndTabs(Edit->text()).isEmpty()) {
        ShowError(QStringLiteral("Wprowadź nazwę pliku"));
        return;
    }
    TRecodeDlg& editor = RecodeDlg();
    // The kind of table follows from which edit was passed; one that is neither the symbol nor the
    // line edit counts as the layer table.
    if (Edit == SymbolTable)
        editor.typTabeli = tabSymbole;
    else if (Edit == LineTable)
        editor.typTabeli = tabLinie;
    else
        editor.typTabeli = tabWarstwy;
    editor.fname = Edit->text();
    editor.Execute();
}

TRecodeParamsDlg& RecodeParamsDlg()
{
    if (!params)
        params = std::make_unique<TRecodeParamsDlg>();
    return *params;
}

void FreeRecodeParamsDlg()
{
    // References obtained earlier from RecodeParamsDlg() are invalid after this; its next call
    // makes a new dialog with empty edits.
    params.reset();
}
