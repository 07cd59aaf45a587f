#include "ui/tools/CodeStart.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "document/tables/ParadoxTable.h"
#include "platform/UserPrompt.h"
#include "ui/MapWindow.h"
#include "ui/WindowHelpers.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/picking/PickServices.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/SymbolTools.h"
#include "ui/tools/TextTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <cstdint>
#include <utility>

namespace {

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
        AddToolModeChangeHook(CodeStartToolChanged);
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
    RemoveToolModeChangeHook(CodeStartToolChanged);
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

namespace {

QString browserSymbolCode;

} // namespace

QString K1BrowserSymbolCode()
{
    return browserSymbolCode;
}

void SetK1BrowserSymbolCode(const QString& Code)
{
    browserSymbolCode = Code;
}
