#pragma once
// The print dialog made with the given services and shown, not maximised,
// at a fixed size, so that its map window has a known shape.
#include "print/window/Pri_dlg.h"

#include <QApplication>
#include <QSize>
#include <memory>
#include <utility>

inline std::unique_ptr<TPrintDlg> ShowPrintDialog(TPrintDlgServices Services, QSize Size)
{
    auto dlg = std::make_unique<TPrintDlg>(nullptr, std::move(Services));
    dlg->setWindowState(Qt::WindowNoState);
    dlg->resize(Size);
    dlg->show();
    QApplication::processEvents();
    return dlg;
}
