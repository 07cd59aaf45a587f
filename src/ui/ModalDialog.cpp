#include "ui/ModalDialog.h"

#include "ui/ModalDepth.h"

#include <QDialog>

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

int ShowModal(QDialog& Dialog)
{
    TDepth open;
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
