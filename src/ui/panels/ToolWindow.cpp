/*
 * Keeps a floating window's position in the settings file and passes its key and wheel input to
 * the main window. The first show places the window, from the stored Left and Top or beside the
 * main tool bar; later hides by the program and the destructor write the position back. placed_
 * joins the two halves: until the window has been placed, neither a hide nor the destructor stores
 * anything, so the saved place is not overwritten by a default one.
 */
#include "ui/panels/ToolWindow.h"

#include "ui/MapWindow.h"
#include "ui/RecentFiles.h"
#include "ui/buttons/SpeedButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QWheelEvent>

namespace {

bool OnSomeScreen(const QPoint& p)
{
    // The available area leaves out task bars and docks, so a corner lying under one counts as off
    // screen.
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s->availableGeometry().contains(p))
            return true;
    }
    return false;
}

} // namespace

TToolWindow::TToolWindow(const QString& PlaceSection, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), placeSection_(PlaceSection)
{
}

TToolWindow::~TToolWindow()
{
    if (placed_)
        StorePlace();
}

void TToolWindow::PlaceWindow()
{
    placed_ = true;
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.beginGroup(placeSection_);
    const QVariant left = settings.value(QStringLiteral("Left"));
    const QVariant top = settings.value(QStringLiteral("Top"));
    settings.endGroup();
    // A place on a screen that is gone is not kept.
    if (left.isValid() && top.isValid()) {
        const QPoint p(left.toInt(), top.toInt());
        if (OnSomeScreen(p)) {
            move(p);
            return;
        }
    }
    // Beside the tool bar, below the top bar, so that no button is covered.
    if (MainForm && MainForm->ToolBar) {
        // This is a top-level window, so move() takes screen coordinates and the point inside the
        // bar must be mapped first.
        const QToolBar* bar = MainForm->ToolBar;
        move(bar->mapToGlobal(QPoint(bar->width() + 4, 4)));
    }
}

void TToolWindow::StorePlace() const
{
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.beginGroup(placeSection_);
    settings.setValue(QStringLiteral("Left"), pos().x());
    settings.setValue(QStringLiteral("Top"), pos().y());
    settings.endGroup();
    settings.sync();
}

void TToolWindow::showEvent(QShowEvent* event)
{
    if (!placed_)
        PlaceWindow();
    QWidget::showEvent(event);
}

void TToolWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and is not the
    // user's closing of the panel.
    if (placed_ && !event->spontaneous())
        StorePlace();
}

void TToolWindow::keyPressEvent(QKeyEvent* event)
{
    if (!MainForm)
        return QWidget::keyPressEvent(event);
    int key = event->key();
    MainForm->FormKeyDown(key, event->modifiers());
}

void TToolWindow::wheelEvent(QWheelEvent* event)
{
    if (!MainForm)
        return QWidget::wheelEvent(event);
    bool handled = false;
    MainForm->FormMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint(), handled);
}

TSpeedButton* TToolWindow::AddRowButton(const char* Name, const QString& Hint, const QString& Text)
{
    // The layout is installed on the window itself, and a widget takes just one. A subclass that
    // builds its own layout must not call this as well.
    if (!row_) {
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(2, 2, 2, 2);
        row_->setSpacing(1);
    }
    TSpeedButton* b = NewSpeedButton(this, Name, Hint, QIcon(), Text);
    row_->addWidget(b);
    return b;
}
