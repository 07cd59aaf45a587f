#include "ui/commands/EditCommands.h"

#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/commands/OleCommands.h"
#include "ui/tools/Pointer.h"

void SelectObjectsLike(TMainForm& Form, const TSelectRule& Rule, bool ClearFirst, bool Panel)
{
    if (!MapObjects)
        return;
    if (ClearFirst) {
        EnableLineToolsPanel(false);
        Form.SthSelected(false);
    }
    const TSelectResult result = SelectObjectsBy(*MapObjects, Rule, ClearFirst);
    if (Panel && result.Line)
        EnableLineToolsPanel(true);
    Form.SthSelected(true);
    // Every object marked changes its look: one redraw in the map's order.
    RedrawFromMap();
}

namespace {

// The picture and the buttons follow the flags a search left, found or not.
void ShowSearchResult(TMainForm& Form, bool Found, bool Outside)
{
    if (Outside && MapViewport)
        MapViewport->SetAllObjects(false);
    EnableLineToolsPanel(false);
    Form.SthSelected(Found);
    Form.ValidateObjects();
}

void Znajdtekst1Click(TMainForm& Form)
{
    QString typed;
    if (!Prompt().InputQuery(QStringLiteral("Szukanie tekstu na mapie"), QStringLiteral("Podaj tekst"), typed))
        return;
    if (!MapObjects || !MapViewport)
        return;
    const QString wanted = typed.toUpper();
    bool found = false, outside = false;
    for (T_Node* node : *MapObjects) {
        node->Selected = false;
        const int tag = node->TypeTag();
        if ((tag != otText && tag != otMemo) || !node->Showed())
            continue;
        if (tag == otText) {
            auto* text = static_cast<T_Text*>(node);
            if (!text->Text.toUpper().contains(wanted))
                continue;
            text->Selected = true;
            outside = outside || !text->Visible(*MapViewport);
        } else {
            auto* memo = static_cast<T_Memo*>(node);
            for (const QString& line : memo->VerseList) {
                if (line.toUpper().contains(wanted)) {
                    memo->Selected = true;
                    outside = outside || !memo->Visible(*MapViewport);
                    break;
                }
            }
            if (!memo->Selected)
                continue;
        }
        found = true;
    }
    ShowSearchResult(Form, found, outside);
    if (!found)
        ShowError(QStringLiteral("Nie znaleziono tekstu ") + wanted);
}

void Szukajpunktunr1Click(TMainForm& Form)
{
    QString typed;
    if (!Prompt().InputQuery(QStringLiteral("Szukanie punktu"), QStringLiteral("Podaj nr punktu"), typed))
        return;
    if (!MapObjects || !MapViewport)
        return;
    const QString number = StripSpacesAndTabs(typed);
    bool found = false, outside = false;
    for (T_Node* node : *MapObjects) {
        node->Selected = false;
        if (node->TypeTag() != otFreePoint)
            continue;
        auto* point = static_cast<T_Free_Point*>(node);
        if (point->Number != number || !point->Showed())
            continue;
        point->Selected = true;
        found = true;
        outside = outside || !point->Visible(*MapViewport);
    }
    ShowSearchResult(Form, found, outside);
    if (!found)
        ShowError(QStringLiteral("Nie znaleziono punktu ") + typed);
}

// Reverses the selected lines and offers the size of the selected embedded
// documents, as one undo step.
void Odwrlini1Click(TMainForm& Form)
{
    if (!MapObjects)
        return;
    bool changed = false;
    {
        TUndoStep step;
        for (T_Node* node : *MapObjects) {
            if (!node->Selected)
                continue;
            if (node->TypeTag() == otLine) {
                if (UndoList)
                    UndoList->Add(node, udModify);
                ReverseLine(*static_cast<T_Line*>(node));
                changed = true;
            } else if (node->TypeTag() == otOle) {
                auto* ole = static_cast<T_Ole*>(node);
                double wys = ole->Wys, szer = ole->Szer;
                if (!AskDocumentSize(wys, szer) || (wys == ole->Wys && szer == ole->Szer))
                    continue;
                if (UndoList)
                    UndoList->Add(node, udModify);
                ole->Wys = wys;
                ole->Szer = szer;
                T_Object_List::Reshaped(*ole);
                changed = true;
            }
        }
    }
    if (changed) {
        MapModified = true;
        Form.UpdateModifiedPanel();
    }
    Form.ValidateObjects();
}

} // namespace

void InstallEditCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    const auto select = [form, &menus](const char* Handler, TSelectBy By, bool Panel) {
        menus.SetHandler(QLatin1String(Handler),
                         [form, By, Panel] { SelectObjectsLike(*form, ActiveSelectRule(By), true, Panel); });
    };
    select("Zaznaczkolor1Click", TSelectBy::Color, true);
    select("Kolortylkoteksty1Click", TSelectBy::TextColor, true);
    select("Styllinii1Click", TSelectBy::LineStyle, true);
    select("Grubolinii1Click", TSelectBy::LineWidth, true);
    select("Warstw1Click", TSelectBy::Layer, true);
    select("Punktyswobodne1Click", TSelectBy::FreePoints, false);
    menus.SetHandler(QStringLiteral("Symbol1Click"), [form] {
        TSelectRule rule = ActiveSelectRule(TSelectBy::Symbol);
        if (!Prompt().InputQuery(QStringLiteral("Zaznaczanie"), QStringLiteral("Podaj symbol:"), rule.Code))
            return;
        SelectObjectsLike(*form, rule, true, false);
    });
    menus.SetHandler(QStringLiteral("Znajdtekst1Click"), [form] { Znajdtekst1Click(*form); });
    // Also Points > "Szukaj punktu nr..." and Ctrl+F.
    menus.SetHandler(QStringLiteral("Szukajpunktunr1Click"), [form] { Szukajpunktunr1Click(*form); });
    menus.SetHandler(QStringLiteral("Odwrlini1Click"), [form] { Odwrlini1Click(*form); });
}
