#include "ui/ModalDialog.h"

#include "ui/ModalDepth.h"

#include <QDialog>
#include <QLayout>

std::function<int(QDialog&)>& ModalDialogRunner()
{
    static std::function<int(QDialog&)> runner;
    return runner;
}

namespace {

int depth = 0;

struct TDepth {
    TDepth() { ++depth; }
    ~TDepth() { --depth; }
};

} // namespace

int ModalDialogDepth()
{
    return depth;
}

namespace {

// A window about to be shown for the first time gets the size its layout
// asks for before its native window is made; one shown before keeps its
// size, enlarged where its content would not fit. Qt gives a hidden window
// its size only when it is shown, after its show event: without a window
// manager the native window keeps the size it was made with, and a window
// that asks a question or waits for events while it is being shown (the
// point table asking for its folder) would otherwise stay at the 100 by 30
// pixels every new dialog starts with.
void FitToContent(QWidget& Window)
{
    if (Window.isVisible())
        return;
    Window.ensurePolished();
    if (QLayout* layout = Window.layout())
        layout->activate();
    // A size of its own (given by the program, or the user's from an
    // earlier showing) is kept, enlarged only where the content would not
    // fit.
    const bool sized = Window.testAttribute(Qt::WA_WState_Created) || Window.testAttribute(Qt::WA_Resized);
    const QSize need = sized ? Window.minimumSizeHint() : Window.sizeHint();
    if (need.isValid())
        Window.resize(sized ? Window.size().expandedTo(need) : need);
}

} // namespace

int ShowModal(QDialog& Dialog)
{
    TDepth open;
    FitToContent(Dialog);
    if (const auto& runner = ModalDialogRunner()) {
        // Shown as exec would show it, so that it prepares itself.
        Dialog.setResult(0);
        Dialog.show();
        const int result = runner(Dialog);
        Dialog.hide();
        return result;
    }
    return Dialog.exec();
}

void ShowWindow(QWidget& Window)
{
    FitToContent(Window);
    Window.show();
    Window.raise();
}
