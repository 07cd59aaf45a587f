#include "ui/tables/K1.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "ui/panels/CustomToolbar.h"
#include "ui/tables/K1_edit.h"
#include "ui/tools/LineTool.h"
#include "ui/Main.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/tools/SymbolTools.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/tools/TextTools.h"
#include "ui/tools/Tools.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>
#include <cstdint>
#include <utility>

namespace {

QPointer<TK1Dlg> browser;

// The descriptions are long and the box is narrow: the list drops down two
// and a half times as wide as the box.
class TK1CodeCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        view()->setMinimumWidth(qRound(width() * 2.5));
        QComboBox::showPopup();
    }
};

const QString AllGroups = QStringLiteral("WSZYSTKIE");

int IntField(const ParadoxTable& t, int r, const char* name)
{
    return t.Value(r, QLatin1String(name)).toInt();
}

QString TextField(const ParadoxTable& t, int r, const char* name)
{
    return t.Value(r, QLatin1String(name)).toString();
}

int MapScale()
{
    return MapViewport ? MapViewport->Scale : 500;
}

// The layer of a start: found or created with the active colour, with a
// warning when nothing may be drawn on it or it is not shown (the start
// goes on all the same).
void LayerStep(const QString& Layer)
{
    if (Layer.isEmpty())
        return;
    const int number = FindOrAddLayer(Layer, true, ActiveColor);
    if (number < 0)
        return;
    if (T_Layer* l = LayerByNumber(unsigned(number))) {
        if (l->Freezed)
            Prompt().Message(QStringLiteral("Próba wstawienia na warstwę zablokowaną dla edycji!:  ") + l->Name,
                             UserPrompt::Kind::Warning);
        if (!l->Showed())
            Prompt().Message(QStringLiteral("Próba wstawienia na warstwę ukrytą!:  ") + l->Name,
                             UserPrompt::Kind::Warning);
    }
    ActiveLayer = unsigned(number);
    if (MainForm)
        MainForm->ValidateLayers(true);
}

// The type of one of the codes in the open symbol table, copied into the
// map's catalogue (which the map file keeps), so that a code a K-1 button
// shows can be placed on a map whose catalogue lacks it. The code found,
// empty when the table has neither.
QString TakeSymbolTypeFromTable(const QString& Code1, const QString& Code2)
{
    if (!SymbolTypes)
        return QString();
    T_Symbol_Type_List table;
    table.Load(MainForm ? MainForm->SymbolTb.TableName : QStringLiteral("sk1_500.db"));
    for (const QString& code : {Code1, Code2}) {
        if (code.isEmpty())
            continue;
        if (const T_Symbol_Type* t = table.FindType(code)) {
            auto* copy = new T_Symbol_Type(t->Code, t->Name, t->Desc, t->Rotate, t->Width);
            if (SymbolTypes->Add(copy) < 0) {
                delete copy;
                return QString();
            }
            return copy->Code;
        }
    }
    return QString();
}

// The line type of the code in the open line table, copied into the map's
// catalogue (which the map file keeps) and so into the line box, as the
// symbol start does with symbols: a map keeps only the types it was given,
// and a code of the K-1 table need not be among them. False when the table
// lacks the code too.
bool TakeLineTypeFromTable(int Code)
{
    if (!LineTypes || !MainForm)
        return false;
    T_Line_Type_List table;
    if (!table.Load(MainForm->LineTb.TableName))
        return false;
    const T_Line_Type* t = table.FindLineType(Code);
    if (!t)
        return false;
    LineTypes->Add(new T_Line_Type(t->Code, t->Name, t->Desc));
    MainForm->ValidateLines();
    return true;
}

// What a code start adds before its tool places anything (the layer, a
// catalogue entry the map lacked) belongs to the first object the tool
// places: undoing that object takes it back too. A tool left with nothing
// placed takes it back at once, so that a start the user resigns leaves
// the map as it was, unmodified. The map is marked changed by what is
// placed, never by the start.
struct TCodeStart {
    bool Open = false;
    unsigned char Mode = 0;
    TMapAdditions Added;
    unsigned Level = 0;
    std::uint64_t History = 0;
    unsigned WasLayer = 0;
};

TCodeStart codeStart;

// The modes a start's tool passes through while it is still that tool.
bool SameTool(unsigned char Started, unsigned char Mode)
{
    switch (Started) {
    case tmText:
        return Mode == tmText || Mode == tmTextRotate;
    case tmSymbol:
        return Mode == tmSymbol || Mode == tmSymbolPair;
    default:
        return Mode == Started;
    }
}

// One start: the lists as it found them, and afterwards what it added.
// A start that armed no tool of its kind is over at once.
class TCodeStartScope {
public:
    explicit TCodeStartScope(unsigned char Mode)
        : mode_(Mode)
    {
        SettleCodeStart();
        wasLayer_ = ActiveLayer;
    }
    ~TCodeStartScope()
    {
        codeStart.Open = true;
        codeStart.Mode = mode_;
        codeStart.Added = mark_.Added();
        codeStart.Level = UndoList ? UndoList->UndoLevel : 0;
        codeStart.History = UndoList ? UndoList->History() : 0;
        codeStart.WasLayer = wasLayer_;
        ToolModeChangeHook = CodeStartToolChanged;
        if (!SameTool(mode_, ToolMode))
            SettleCodeStart();
    }
    TCodeStartScope(const TCodeStartScope&) = delete;
    TCodeStartScope& operator=(const TCodeStartScope&) = delete;

private:
    unsigned char mode_;
    unsigned wasLayer_ = 0;
    TMapListsMark mark_;
};

} // namespace

void SettleCodeStart()
{
    if (!codeStart.Open)
        return;
    TCodeStart start = std::exchange(codeStart, TCodeStart{});
    ToolModeChangeHook = nullptr;
    // Another map since (opened, or a new one): its lists are not the
    // start's.
    if (!UndoList || UndoList->History() != start.History || start.Added.Empty())
        return;
    if (UndoList->UndoLevel > start.Level) {
        UndoList->AddBeside(std::move(start.Added), start.Level);
        return;
    }
    const bool wasModified = MapModified;
    start.Added.TakeOut();
    MapModified = wasModified;
    if (ActiveLayer == 0 && LayerByNumber(start.WasLayer))
        ActiveLayer = start.WasLayer;
    if (MainForm) {
        MainForm->ValidateLayers(false);
        MainForm->ValidateLines();
    }
}

void CodeStartToolChanged(unsigned char Mode)
{
    // A line still being drawn is placed when it ends, after the tool has
    // changed; the pointer settles the start once it has ended the line.
    if (codeStart.Open && !SameTool(codeStart.Mode, Mode) && !LineInProgress())
        SettleCodeStart();
}

int ValueForScale(int Scale, int V500, int V1000, int V2000, int V5000)
{
    switch (Scale) {
    case 1000:
        return V1000;
    case 2000:
        return V2000;
    case 5000:
        return V5000;
    default:
        return V500;
    }
}

bool ParseK1Colour(const QString& Text, TColor& Color)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]+"));
    const QStringList parts = Text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return false;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
        rgb[i] = ((rgb[i] % 256) + 256) % 256;
    }
    Color = TColor(rgb[0] + rgb[1] * 256 + rgb[2] * 65536);
    return true;
}

void StartSymbolByCode(const QString& Code1, const QString& Code2, const QString& Layer)
{
    const TCodeStartScope start(tmSymbol);
    LayerStep(Layer);
    QString desc;
    bool rotate = false;
    double width = 0;
    QString found;
    if (SymbolTypes && !Code1.isEmpty() && SymbolTypes->GetDescription(Code1, desc, rotate, width))
        found = Code1;
    else if (SymbolTypes && !Code2.isEmpty() && SymbolTypes->GetDescription(Code2, desc, rotate, width))
        found = Code2;
    if (found.isEmpty())
        found = TakeSymbolTypeFromTable(Code1, Code2);
    if (found.isEmpty()) {
        ShowError(QStringLiteral("Brak symbolu o kodzie ") + Code1 + QStringLiteral(" | ") + Code2);
        return;
    }
    StartSymbolTool(found, true);
}

void StartTextByCode(const QString& Text, const QString& Layer, int H500, int H1000, int H2000, int H5000,
                     int Style)
{
    const TCodeStartScope start(tmText);
    LayerStep(Layer);
    int h = ValueForScale(MapScale(), H500, H1000, H2000, H5000);
    if (h == 0)
        h = 25;
    TTextDlg& dlg = TextDlg();
    dlg.TekstFont.Size = qRound(h / 10.0 * 4);
    dlg.TekstFont.Italic = (Style & 1) != 0;
    dlg.TekstFont.Underline = (Style & 2) != 0;
    // The dialog reads its boxes back into the font on OK and shows only the
    // height and italic of the font by itself: the underline box is set here
    // so that the code's underline survives the dialog.
    dlg.UnderlineCB->setChecked(dlg.TekstFont.Underline);
    if (!Text.isEmpty())
        dlg.TextEd->setText(Text);
    // Oblique texts are placed and then turned by a second click.
    StartTextTool((Style & 8) != 0);
}

void StartLineByCode(int LineCode, const QString& NumericCode, int W500, int W1000, int W2000, int W5000,
                     const QString& Layer)
{
    const TCodeStartScope start(tmLine);
    LayerStep(Layer);
    if (MainForm && MainForm->LineCb) {
        QComboBox* box = MainForm->LineCb;
        auto find = [box](int code) {
            for (int i = 0; i < box->count(); ++i) {
                bool ok = false;
                if (box->itemText(i).trimmed().toInt(&ok) == code && ok)
                    return i;
            }
            return -1;
        };
        // The line code first, from the map's catalogue or else the table;
        // the numeric code only when neither has the line code.
        int index = -1;
        for (const int code : {LineCode, NumericCode.trimmed().toInt()}) {
            index = find(code);
            if (index < 0 && TakeLineTypeFromTable(code))
                index = find(code);
            if (index >= 0)
                break;
        }
        if (index >= 0) {
            box->setCurrentIndex(index);
            ActiveLineCode = box->itemText(index).trimmed().toInt();
        }
    }
    const int w = ValueForScale(MapScale(), W500, W1000, W2000, W5000);
    // A blank width keeps the current one rather than picking the empty
    // last entry of the list.
    if (w > 0) {
        for (int i = 0; i < LineWidthCount; ++i) {
            if (qRound(LineWidths[std::size_t(i)] * 10) == w) {
                if (MainForm && MainForm->WidthCb && i < MainForm->WidthCb->count())
                    MainForm->WidthCb->setCurrentIndex(i);
                ActiveWidth = LineWidths[std::size_t(i)];
                break;
            }
        }
    }
    LinePanelButton() = LineBtn;
    StartLineTool();
}

bool StartK1Record(const TK1Record& R, char Kind)
{
    // The start before is over before this one's colour is set: taking
    // back its layer shows the layers afresh, with their colours.
    SettleCodeStart();
    if (!R.Kolor.trimmed().isEmpty()) {
        TColor colour = 0;
        if (!ParseK1Colour(R.Kolor, colour)) {
            ShowError(QStringLiteral("Kolor kodu %1 \"%2\" nie jest zapisem trzech liczb (czerwony zielony niebieski).")
                          .arg(R.KODN.isEmpty() ? R.KODL : R.KODN, R.Kolor));
            return false;
        }
        if (MainForm && MainForm->ColorCb)
            SelectColorInCombo(MainForm->ColorCb, colour);
        ActiveColor = colour;
    }
    switch (Kind) {
    case 'l':
        StartLineByCode(R.KodLinii, R.KODN, R.Gr500, R.Gr1000, R.Gr2000, R.Gr5000, R.Warstwa_L);
        break;
    case 't':
        StartTextByCode(R.Tekst, R.Warstwa_T, R.Wys500, R.Wys1000, R.Wys2000, R.Wys5000, R.Styl);
        break;
    default:
        StartSymbolByCode(R.KODN, R.KODL, R.Warstwa_S);
        break;
    }
    return true;
}

TK1Record ReadK1Record(const ParadoxTable& t, int r)
{
    TK1Record k;
    if (r < 0 || r >= t.RecordCount())
        return k;
    k.ID = IntField(t, r, "ID");
    k.KODN = TextField(t, r, "KODN").trimmed();
    k.KODL = TextField(t, r, "KODL").trimmed();
    k.Opis = TextField(t, r, "Opis");
    k.Grupa = TextField(t, r, "Grupa");
    k.Tekst = TextField(t, r, "Tekst");
    k.Kolor = TextField(t, r, "Kolor");
    k.Warstwa_S = TextField(t, r, "Warstwa_S").trimmed();
    k.Warstwa_L = TextField(t, r, "Warstwa_L").trimmed();
    k.Warstwa_T = TextField(t, r, "Warstwa_T").trimmed();
    k.KodLinii = IntField(t, r, "KodLinii");
    k.Gr500 = IntField(t, r, "Gr500");
    k.Gr1000 = IntField(t, r, "Gr1000");
    k.Gr2000 = IntField(t, r, "Gr2000");
    k.Gr5000 = IntField(t, r, "Gr5000");
    k.Wys500 = IntField(t, r, "Wys500");
    k.Wys1000 = IntField(t, r, "Wys1000");
    k.Wys2000 = IntField(t, r, "Wys2000");
    k.Wys5000 = IntField(t, r, "Wys5000");
    k.Styl = IntField(t, r, "Styl");
    return k;
}

QString K1TablePath(int Family)
{
    return SymbolsFilePath(Family == 1 ? QStringLiteral("prm.db") : QStringLiteral("k1.db"));
}

bool FindK1RecordByID(int Family, int ID, TK1Record& R)
{
    ParadoxTable t;
    const QString path = K1TablePath(Family);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (!t.Open(path.left(slash), path.mid(slash + 1)))
        return false;
    const int r = t.Locate(QStringLiteral("ID"), ID);
    if (r < 0)
        return false;
    R = ReadK1Record(t, r);
    return !R.Opis.isEmpty();
}

TK1Dlg::TK1Dlg(QWidget* parent) : TToolWindow(QStringLiteral("K1Dlg"), parent)
{
    setObjectName(QStringLiteral("K1Dlg"));
    setWindowTitle(QStringLiteral("Podpowiedź K1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    GrupaCB = new QComboBox(this);
    GrupaCB->setObjectName(QStringLiteral("GrupaCB"));
    GrupaCB->setToolTip(QStringLiteral("Wybór grupy kodów"));
    GrupaCB->setMaxVisibleItems(20);
    layout->addWidget(GrupaCB);
    auto* row = new QHBoxLayout;
    Kod = new QLineEdit(this);
    Kod->setObjectName(QStringLiteral("Kod"));
    Kod->setToolTip(QStringLiteral("Ręczny wpis kodu"));
    Kod->setMaximumWidth(70);
    K1CB = new TK1CodeCombo(this);
    K1CB->setObjectName(QStringLiteral("K1CB"));
    K1CB->setMaxVisibleItems(16);
    K1CB->setMinimumWidth(200);
    row->addWidget(Kod);
    row->addWidget(K1CB, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = NamedButton(this, name, text, hint);
        buttons->addWidget(b);
    };
    button(SymbolBtn, "SymbolBtn", QStringLiteral("symbol"), QStringLiteral("Kreślenie symbolu"));
    button(LineBtn, "LineBtn", QStringLiteral("linia"), QStringLiteral("Kreślenie llinii"));
    button(TextBtn, "TextBtn", QStringLiteral("opis"), QStringLiteral("Wpisanie tekstu"));
    button(EditBtn, "EditBtn", QStringLiteral("edycja"), QStringLiteral("Edycja danych"));
    TrybPlusBtn = new QToolButton(this);
    TrybPlusBtn->setObjectName(QStringLiteral("TrybPlusBtn"));
    TrybPlusBtn->setText(QStringLiteral("+"));
    TrybPlusBtn->setCheckable(true);
    TrybPlusBtn->setToolTip(QStringLiteral("Przejście w tryb tworzenia\nmenu prodręcznego"));
    buttons->addWidget(TrybPlusBtn);
    layout->addLayout(buttons);

    PrepareDialog(this);

    connect(GrupaCB, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            GrupaCBChange();
    });
    connect(K1CB, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            K1.MoveTo(index);
    });
    connect(Kod, &QLineEdit::editingFinished, this, &TK1Dlg::KodExit);
    for (QPushButton* b : {SymbolBtn, LineBtn, TextBtn})
        connect(b, &QPushButton::clicked, this, [this, b] { SymbolBtnClick(b); });
    connect(EditBtn, &QPushButton::clicked, this, &TK1Dlg::EditBtnClick);
    connect(TrybPlusBtn, &QToolButton::clicked, this, &TK1Dlg::TrybPlusBtnClick);

    OpenTables(Cfg.TabelaSymboli);
}

TK1Dlg::~TK1Dlg() = default;

void TK1Dlg::OpenTables(int TypTabeli)
{
    k1tabname = TypTabeli == 1 ? QStringLiteral("PRM") : QStringLiteral("K1");
    // The map dialog turns a hidden browser too: a table that does not open
    // is reported when the browser is shown, not from the map dialog.
    K1.OpenFile(K1TablePath(TypTabeli));
    fillGroups();
    GrupaCBChange();
}

void TK1Dlg::fillGroups()
{
    const QString keep = GrupaCB->currentData().toString();
    filling_ = true;
    GrupaCB->clear();
    GrupaCB->addItem(AllGroups, QStringLiteral("*"));
    for (const QString& g : K1.DistinctValues(QStringLiteral("Grupa")))
        GrupaCB->addItem(g, g);
    const int index = GrupaCB->findData(keep);
    GrupaCB->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
}

void TK1Dlg::fillDescriptions()
{
    filling_ = true;
    K1CB->clear();
    for (int row = 0; row < K1.RecordCount(); ++row)
        K1CB->addItem(K1.Table().Value(K1.RowRecord(row), QStringLiteral("Opis")).toString());
    K1CB->setCurrentIndex(K1.RecNo());
    filling_ = false;
}

void TK1Dlg::GrupaCBChange()
{
    // The filter reads the table OpenTables chose, whatever the family in
    // the configuration is meanwhile.
    const QString group = GrupaCB->currentData().toString();
    if (group.isEmpty() || group == QLatin1String("*"))
        K1.SetFilter(nullptr);
    else
        K1.SetFieldFilter(QStringLiteral("Grupa"), group);
    fillDescriptions();
}

void TK1Dlg::KodExit()
{
    const QString typed = Kod->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString upper = typed.toUpper();
    const ParadoxTable& t = K1.Table();
    int found = -1;
    for (int r = 0; r < t.RecordCount() && found < 0; ++r) {
        if (t.Value(r, QStringLiteral("KODN")).toString().trimmed() == typed
            || t.Value(r, QStringLiteral("KODL")).toString().trimmed() == upper)
            found = r;
    }
    if (found < 0) {
        // Cleared first: the message box takes the focus, and the field
        // would be left (and looked up) once more.
        Kod->clear();
        ShowError(QStringLiteral("Nie znaleziono kodu ") + upper);
        Kod->setText(typed);
        return;
    }
    const QString group = t.Value(found, QStringLiteral("Grupa")).toString();
    const int index = GrupaCB->findData(group);
    filling_ = true;
    GrupaCB->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
    GrupaCBChange();
    if (!K1.MoveToRecord(found)) {
        filling_ = true;
        GrupaCB->setCurrentIndex(0);
        filling_ = false;
        GrupaCBChange();
        K1.MoveToRecord(found);
    }
    filling_ = true;
    K1CB->setCurrentIndex(K1.RecNo());
    filling_ = false;
    Kod->clear();
    Kod->setFocus();
}

bool TK1Dlg::CurrentRecord(TK1Record& R) const
{
    const int r = K1.Record();
    if (r < 0)
        return false;
    R = ReadK1Record(K1.Table(), r);
    return true;
}

bool TK1Dlg::ShowRecordID(int ID)
{
    const int r = K1.Table().Locate(QStringLiteral("ID"), ID);
    if (r < 0)
        return false;
    if (!K1.MoveToRecord(r)) {
        filling_ = true;
        GrupaCB->setCurrentIndex(0);
        filling_ = false;
        GrupaCBChange();
        K1.MoveToRecord(r);
    }
    filling_ = true;
    K1CB->setCurrentIndex(K1.RecNo());
    filling_ = false;
    return true;
}

void TK1Dlg::SymbolBtnClick(QPushButton* Sender)
{
    CurrentLineCode.clear();
    CurrentSymbolCode.clear();
    TK1Record r;
    if (!CurrentRecord(r))
        return;
    const char kind = Sender == LineBtn ? 'l' : Sender == TextBtn ? 't' : 's';
    if (TrybPlusBtn->isChecked()) {
        AddCustomK1Button(r.ID, QLatin1Char(kind));
        return;
    }
    if (!StartK1Record(r, kind))
        return;
    if (kind == 's')
        CurrentSymbolCode = r.KODN;
    else if (kind == 'l')
        CurrentLineCode = r.KODN;
}

void TK1Dlg::EditBtnClick()
{
    TK1Record current;
    const bool hasRecord = CurrentRecord(current);
    if (!K1Edit)
        K1Edit = new TK1Edit(this);
    const int family = k1tabname == QLatin1String("PRM") ? 1 : 0;
    if (!K1Edit->OpenTable(K1TablePath(family)))
        return;
    if (hasRecord)
        K1Edit->LocateID(current.ID);
    ShowModal(*K1Edit);
    if (K1Edit->Ms.Active() && !K1Edit->Ms.Post())
        ShowError(K1Edit->Ms.ErrorText());
    // The editor may have written a copy of its own: read the table again
    // from where the program finds it now, so new groups appear.
    const QString keepGroup = GrupaCB->currentData().toString();
    K1.OpenFile(K1TablePath(family));
    fillGroups();
    const int index = GrupaCB->findData(keepGroup);
    filling_ = true;
    GrupaCB->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
    GrupaCBChange();
    if (hasRecord)
        ShowRecordID(current.ID);
}

void TK1Dlg::TrybPlusBtnClick()
{
    if (TrybPlusBtn->isChecked())
        ShowMessage(QStringLiteral("Wszedłeś w tryb definiowania podręcznego menu:\nUstaw symbol który chcesz dodać i\n"
                                   "kliknij w przycisk symbol, linia lub tekst\n\nNa koniec wyłącz przycisk +"));
}

void TK1Dlg::closeEvent(QCloseEvent* event)
{
    CurrentLineCode.clear();
    CurrentSymbolCode.clear();
    TToolWindow::closeEvent(event);
}

TK1Dlg* K1Dlg(bool Create)
{
    if (!browser && Create)
        browser = new TK1Dlg(MainForm);
    return browser;
}

void FreeK1Dlg()
{
    delete browser.data();
}

QString K1BrowserSymbolCode()
{
    return browser ? browser->CurrentSymbolCode : QString();
}

void ShowK1Browser(bool AddButton)
{
    TK1Dlg* dlg = K1Dlg(true);
    if (!dlg->K1.Active())
        dlg->OpenTables(dlg->k1tabname == QLatin1String("PRM") ? 1 : 0);
    if (!dlg->K1.Active())
        ShowError(dlg->K1.ErrorText());
    ShowWindow(*dlg);
    if (AddButton) {
        dlg->TrybPlusBtn->setChecked(true);
        dlg->TrybPlusBtnClick();
    }
}

void K1BrowserOpenTables(int Family, bool Create)
{
    if (TK1Dlg* dlg = K1Dlg(Create))
        dlg->OpenTables(Family);
}
