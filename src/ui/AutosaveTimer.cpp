#include "ui/AutosaveTimer.h"

#include "ui/ModalDepth.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QDir>

TAutosaveTimer::TAutosaveTimer(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("AutosaveTimer"));
    timer_.setInterval(TickInterval);
    connect(&timer_, &QTimer::timeout, this, &TAutosaveTimer::Tick);
    timer_.start();
}

void TAutosaveTimer::Tick()
{
    if (ModalDialogDepth() > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget()
        || QApplication::overrideCursor())
        return;
    if (Autosave.Tick() == T_Autosave::T_Result::Failed)
        SetHintPanelText(QStringLiteral("Autozapis nie powiódł się: nie można zapisać pliku ")
                         + QDir::toNativeSeparators(Autosave.LastTarget()));
}
