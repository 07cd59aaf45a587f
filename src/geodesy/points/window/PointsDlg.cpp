/*
 * Shows the records of the main window's point table in an editable grid and runs the commands
 * that use that table. The table object is shared: the grid model reads it live, while the
 * handlers open, close, walk or replace it through MainForm->GetPointTb. Handlers that do so first
 * call Detach on the model, which then reports no rows, and call Attach afterwards to make the
 * view read everything again. An empty DatabaseName means that no table is connected, and both
 * FormActivate and ShowPointsDlg test it. One dialog instance is created on first use and kept
 * until FreePointsDlg.
 */
#include "geodesy/points/window/PointsDlg.h"

#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/points/ZentrixTable.h"
#include "geodesy/points/window/GetPntDlg.h"
#include "geodesy/points/window/ObjectListDlg.h"
#include "platform/UserPrompt.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/tables/PointTableDir.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Owned here although MainForm is also its Qt parent, so FreePointsDlg has to run before the main
// window is destroyed; otherwise the dialog would be deleted twice.
std::unique_ptr<TPointsDlg> g_pointsDlg;

// Indexed by grid column and used for both reading and posting a record, so the order here must
// agree with ColumnCount and CodeColumn.
const char* const FieldOfColumn[] = {"NR", "X", "Y", "H", "CODE"};
constexpr int ColumnCount = 5;
constexpr int CodeColumn = 4;

const QString OpenError = QStringLiteral("Błąd podczas otwarcia tabeli !");

// The "Kod" column's pick list.
class TCodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The box is editable, so a code missing from PointCodeList can still be typed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->addItems(PointCodeList());
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Takes the text rather than the list index, which keeps a typed code that matches no list
        // entry.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

// The hourglass for the length of a command.
class TBusyCursor {
public:
    // Qt stacks override cursors, so each one set needs one restore. Copying is disabled because a
    // copy would restore once too often.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TPointTableModel::TPointTableModel(T_Point_Table& Table, QObject* parent)
    : QAbstractTableModel(parent)
    , table_(Table)
{
}

int TPointTableModel::rowCount(const QModelIndex& parent) const
{
    // A detached model answers 0 even while the table is open. As data and setData check the row
    // against this count, neither touches a record during a command.
    if (parent.isValid() || !attached_ || !table_.Active())
        return 0;
    return table_.Table().RecordCount();
}

int TPointTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPointTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant v = table_.Table().Value(index.row(), QString::fromLatin1(FieldOfColumn[index.column()]));
    // NR and CODE pass through as stored, and a null in any column becomes an empty text.
    if (v.isNull() || index.column() == 0 || index.column() == CodeColumn)
        return v.isNull() ? QVariant(QString()) : v;
    // Only the display is rounded. A stored 123.456 shows as 123.46, but the editor receives
    // 123.456, so opening a cell and confirming it does not lose digits.
    return role == Qt::DisplayRole ? QVariant(QString::number(v.toDouble(), 'f', 2)) : v;
}

QVariant TPointTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == CodeColumn ? QStringLiteral("Kod") : QString::fromLatin1(FieldOfColumn[section]);
}

Qt::ItemFlags TPointTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Turns the edited text into a field value and posts it to the record at once. False means that
// the value was refused or the table did not take it.
bool TPointTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    QVariant v = value;
    if (index.column() != 0 && index.column() != CodeColumn) {
        bool ok = false;
        // A decimal comma is accepted, so "12,5" is posted as 12.5. Text that is no number,
        // including an empty cell, is refused before the table is touched.
        const double d = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return false;
        v = d;
    }
    // A record may move in the key's order when its number changes.
    beginResetModel();
    // The whole model is reset rather than one cell reported as changed, because the row order may
    // differ after the update. A negative result means failure.
    const int at = table_.Update(index.row(), {{QString::fromLatin1(FieldOfColumn[index.column()]), v}});
    endResetModel();
    // The message comes after endResetModel, since a message window can let the grid repaint, and
    // the model must be consistent by then.
    if (at < 0) {
        ShowError(table_.ErrorText());
        return false;
    }
    return true;
}

// Must come before a command opens, closes or walks the table. The state is a flag and not a
// counter: in nested pairs the inner Attach already ends the outer Detach.
void TPointTableModel::Detach()
{
    beginResetModel();
    attached_ = false;
    endResetModel();
}

// The reset makes the view ask for the row count and the records again, so it picks up whatever
// the command did to the table.
void TPointTableModel::Attach()
{
    beginResetModel();
    attached_ = true;
    endResetModel();
}

TPointsDlg::TPointsDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PointsDlg"));
    setWindowTitle(QStringLiteral("Punkty"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    DataSource = new TPointTableModel(MainForm->GetPointTb, this);
    PointsDBG = new QTableView(this);
    PointsDBG->setObjectName(QStringLiteral("PointsDBG"));
    PointsDBG->setModel(DataSource);
    // A view does not take ownership of a delegate, hence the grid as its parent.
    PointsDBG->setItemDelegateForColumn(CodeColumn, new TCodeDelegate(PointsDBG));
    PointsDBG->verticalHeader()->setDefaultSectionSize(20);
    PointsDBG->setMinimumSize(480, 300);

    OpenBtn = NamedButton(this, "OpenBtn", QStringLiteral("Wybierz obiekt...  "));
    NaMapeBtn = NamedButton(this, "NaMapeBtn", QStringLiteral("Punkty na mapę..."));
    UpdateBtn = NamedButton(this, "UpdateBtn", QStringLiteral("Odśwież XY...     "));
    WszystkieBtn = NamedButton(this, "WszystkieBtn", QStringLiteral("Wszystkie !         "));
    PojedynczeBtn = NamedButton(this, "PojedynczeBtn", QStringLiteral("Pojedyncze         "));
    ZentrixBtn = NamedToolButton(this, "ZentrixBtn", QStringLiteral("Z"), QStringLiteral("Uruchom Zentrix"));
    NewTableSB = NamedToolButton(this, "NewTableSB", QStringLiteral("X"), QStringLiteral("Usuń połączenie z tabelą"));
    const TCloseButton close = CloseButton(this, {.Place = TButtonsPlace::Bottom});
    OKBtn = close.Button;
    HintLabel = new QLabel(this);
    HintLabel->setWordWrap(true);
    HintLabel->hide();

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {OpenBtn, NaMapeBtn, UpdateBtn, WszystkieBtn, PojedynczeBtn})
        side->addWidget(b);
    auto* small = new QHBoxLayout;
    small->addWidget(ZentrixBtn);
    small->addWidget(NewTableSB);
    small->addStretch();
    side->addLayout(small);
    side->addLayout(close.Row);
    auto* top = new QHBoxLayout;
    top->addWidget(PointsDBG, 1);
    top->addLayout(side);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(HintLabel);

    connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenBtnClick(); });
    connect(NaMapeBtn, &QPushButton::clicked, this, [this] { NaMapeBtnClick(); });
    connect(UpdateBtn, &QPushButton::clicked, this, [this] { UpdateBtnClick(); });
    connect(WszystkieBtn, &QPushButton::clicked, this, [this] { WszystkieBtnClick(); });
    connect(PojedynczeBtn, &QPushButton::clicked, this, [this] { PojedynczeBtnClick(); });
    connect(ZentrixBtn, &QToolButton::clicked, this, [this] { ZentrixBtnClick(); });
    connect(NewTableSB, &QToolButton::clicked, this, [this] { NewTableSBClick(); });
    PrepareDialog(this);
}

// Each showing goes through FormActivate, which reopens the table that FormClose closed last time.
void TPointsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Accepting and rejecting both end here, so the table is closed whichever way the user leaves the
// dialog.
void TPointsDlg::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TPointsDlg::SetCaption(const QString& Dir)
{
    setWindowTitle(QStringLiteral("Punkty") + QStringLiteral(" [") + Dir + QLatin1Char(']'));
}

void TPointsDlg::FormActivate()
{
    HintLabel->hide();
    T_Point_Table& tb = MainForm->GetPointTb;
    // With nothing connected, the folder choice does the opening and the caption itself, so there
    // is nothing left to do here.
    if (tb.DatabaseName.isEmpty()) {
        OpenBtnClick();
        return;
    }
    if (!tb.Active()) {
        DataSource->Detach();
        if (!tb.Open()) {
            ShowError(OpenError);
            // A table that cannot be opened is disconnected, so the next showing asks for a folder
            // instead of failing on the same one.
            tb.DatabaseName.clear();
            RefreshMainTitle();
        }
        DataSource->Attach();
    }
    SetCaption(tb.DatabaseName);
}

void TPointsDlg::FormClose()
{
    // The connection survives: only the table is closed and DatabaseName stays, so the next
    // FormActivate can open it again.
    DataSource->Detach();
    MainForm->GetPointTb.Close();
    DataSource->Attach();
}

bool TPointsDlg::OpenTable()
{
    T_Point_Table& tb = MainForm->GetPointTb;
    if (tb.Active())
        return true;
    DataSource->Detach();
    const bool ok = tb.Open();
    DataSource->Attach();
    if (!ok)
        ShowError(OpenError);
    return ok;
}

void TPointsDlg::OpenBtnClick()
{
    QString dir;
    SelectPointTableDir(dir);
    // A cancelled choice leaves the present connection as it was.
    if (dir.isEmpty())
        return;
    T_Point_Table& tb = MainForm->GetPointTb;
    DataSource->Detach();
    SetPointTableDir(dir);
    if (!tb.Open()) {
        ShowError(OpenError);
        // The cleared name is how ShowPointsDlg learns that the table did not open.
        tb.DatabaseName.clear();
    }
    DataSource->Attach();
    SetCaption(dir);
    // The choice of table counts as a change of the map, even when no point has been inserted.
    MapModified = true;
    MainForm->UpdateModifiedPanel();
    RefreshMainTitle();
}

void TPointsDlg::WszystkieBtnClick()
{
    if (!OpenTable())
        return;
    // Set only after OpenTable, so its error message does not appear under the hourglass. The
    // destructor restores the cursor on leaving.
    const TBusyCursor busy;
    DataSource->Detach();
    InsertAllTablePoints(MainForm->GetPointTb);
    DataSource->Attach();
    MainForm->UpdateModifiedPanel();
}

// Asks for numbers until the user cancels and inserts one point for each number found. The last
// number is offered again as the default, also after a failed search.
void TPointsDlg::PojedynczeBtnClick()
{
    T_Point_Table& tb = MainForm->GetPointTb;
    for (;;) {
        QString number = lastNumber_;
        if (!Prompt().InputQuery(QStringLiteral("Wstawianie punktu"), QStringLiteral("Podaj numer"), number))
            return;
        lastNumber_ = number;
        if (!OpenTable())
            return;
        // The search comes before the undo step is begun, so an unknown number leaves no empty
        // step behind. The point is then built from the table's current record.
        if (!LocatePointNumber(tb, number)) {
            ShowError(QStringLiteral("Nie znaleziono punktu ") + number);
            continue;
        }
        if (UndoList)
            UndoList->BeginUndo();
        T_Free_Point* p = PointFromRecord(tb, tb.RecNo);
        // When the map refuses the point it stays ours and is deleted here; otherwise the map's
        // list keeps it.
        if (!T_Object_List::AddFreePointSafe1(p))
            delete p;
        if (UndoList)
            UndoList->EndUndo();
        MainForm->UpdateModifiedPanel();
    }
}

void TPointsDlg::NaMapeBtnClick()
{
    ChooseTablePoints(TGetPntFormType::GetPkt);
}

void TPointsDlg::UpdateBtnClick()
{
    ChooseTablePoints(TGetPntFormType::RefreshPkt);
}

void TPointsDlg::ChooseTablePoints(TGetPntFormType Type)
{
    TGetPntDlg& d = GetPntDlg();
    d.FormType = Type;
    // The chooser opens and closes the table itself; the grid shows it
    // again afterwards.
    DataSource->Detach();
    const int r = ShowModal(d);
    // The table may be closed after the chooser, so it is opened again before the grid is
    // attached, whether the choice was accepted or cancelled.
    OpenTable();
    DataSource->Attach();
    if (r == QDialog::Accepted) {
        MainForm->ValidateObjects();
        MainForm->UpdateModifiedPanel();
    }
}

void TPointsDlg::ZentrixBtnClick()
{
    // Lets waiting events, such as repaints, run before the start of the program.
    QApplication::processEvents();
    QString error;
    if (!StartZentrix(MainForm->GetPointTb.DatabaseName, error))
        ShowError(error);
}

void TPointsDlg::NewTableSBClick()
{
    // The table is closed while its old folder is still set, and only then is the folder emptied.
    DataSource->Detach();
    MainForm->GetPointTb.Close();
    SetPointTableDir(QString());
    DataSource->Attach();
    RefreshMainTitle();
}

TPointsDlg& PointsDlg()
{
    if (!g_pointsDlg)
        g_pointsDlg = std::make_unique<TPointsDlg>(MainForm);
    return *g_pointsDlg;
}

void ShowPointsDlg()
{
    TPointsDlg& d = PointsDlg();
    if (MainForm->GetPointTb.DatabaseName.isEmpty()) {
        d.OpenBtnClick();
        // Still empty after the choice means it was cancelled or the table failed to open.
        if (MainForm->GetPointTb.DatabaseName.isEmpty())
            return;
    }
    ShowModal(d);
}

void FreePointsDlg()
{
    // References obtained from PointsDlg() are invalid after this; a later call builds a new
    // dialog.
    g_pointsDlg.reset();
}
