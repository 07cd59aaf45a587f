#include "document/DocumentHooks.h"

#include "document/Progress.h"

TDocumentHooks& DocumentHooks()
{
    static TDocumentHooks hooks;
    return hooks;
}

bool HookOtherVisible(unsigned LayerNumber)
{
    const auto& h = DocumentHooks().OtherVisible;
    return h ? h(LayerNumber) : true;
}

bool HookHideRasterBtnDown()
{
    const auto& h = DocumentHooks().HideRasterBtnDown;
    return h ? h() : false;
}

bool HookShowNodesBtnDown()
{
    const auto& h = DocumentHooks().ShowNodesBtnDown;
    return h ? h() : false;
}

bool HookPrinterPrinting()
{
    const auto& h = DocumentHooks().PrinterPrinting;
    return h ? h() : false;
}

void HookHintPanelText(const QString& Text)
{
    const auto& h = DocumentHooks().HintPanelText;
    if (h)
        h(Text);
}

void HookProgressBar(int Percent)
{
    const auto& h = DocumentHooks().ProgressBar;
    if (!h)
        return;
    const int shown = ProgressShownInSteps(Percent);
    if (shown >= 0)
        h(shown);
}

TSnapButtons HookSnapButtons()
{
    const auto& h = DocumentHooks().SnapButtons;
    return h ? h() : TSnapButtons{};
}

void HookZoomPanelText(const QString& Text)
{
    const auto& h = DocumentHooks().ZoomPanelText;
    if (h)
        h(Text);
}

void HookBeep()
{
    const auto& h = DocumentHooks().Beep;
    if (h)
        h();
}

T_Point_Table* HookPointTable()
{
    const auto& h = DocumentHooks().PointTable;
    return h ? h() : nullptr;
}
