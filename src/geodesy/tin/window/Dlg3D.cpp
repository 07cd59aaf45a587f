/*
 * Paints the terrain model as a picture the user can turn, stretch in height, print and save. The
 * arrows, the height factor and a resize lead to Redraw3D, which has Render3D draw the global
 * Triangulation into Picture and shows a copy in the label. Printing and saving take Picture as
 * last drawn and do not render again, so a redraw has to come before them; showEvent provides the
 * first. The dialog is kept between showings and with it the angles and the factor.
 */
#include "geodesy/tin/window/Dlg3D.h"

#include "document/Globals.h"
#include "document/render/View.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/window/Warstdlg.h"
#include "platform/UserPrompt.h"
#include "print/Printer.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

TDlg3D::TDlg3D(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg3D"));
    setWindowTitle(QStringLiteral("Trójwymiarowy model terenu"));
    auto* root = new QHBoxLayout(this);
    PrintImg = new QLabel(this);
    // An explicit minimum overrides the label's size hint, which follows the pixmap; without it
    // the dialog could not be made smaller than the last picture shown.
    PrintImg->setMinimumSize(320, 240);
    PrintImg->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    root->addWidget(PrintImg, 1);
    auto* side = new QVBoxLayout;
    auto* turn = new QGroupBox(QStringLiteral("Obracanie"), this);
    auto* grid = new QGridLayout(turn);
    SpeedButton1 = NamedButton(turn, "SpeedButton1", QStringLiteral("▲"));
    SpeedButton2 = NamedButton(turn, "SpeedButton2", QStringLiteral("▼"));
    SpeedButton3 = NamedButton(turn, "SpeedButton3", QStringLiteral("◀"));
    SpeedButton4 = NamedButton(turn, "SpeedButton4", QStringLiteral("▶"));
    grid->addWidget(SpeedButton1, 0, 1);
    grid->addWidget(SpeedButton3, 1, 0);
    grid->addWidget(SpeedButton4, 1, 2);
    grid->addWidget(SpeedButton2, 2, 1);
    side->addWidget(turn);
    auto* scale = new QGroupBox(QStringLiteral("Przeskalowanie H"), this);
    auto* sl = new QHBoxLayout(scale);
    sl->addWidget(new QLabel(QStringLiteral("x"), scale));
    SkalaHEd = new QLineEdit(QStringLiteral("10"), scale);
    sl->addWidget(SkalaHEd);
    side->addWidget(scale);
    PrintBtn = NamedButton(this, "PrintBtn", QStringLiteral("&Drukuj"));
    BitBtn1 = NamedButton(this, "BitBtn1", QStringLiteral("&Zapisz"));
    // The first arrow stays the default the dialog opens on.
    const TCloseButton close = CloseButton(this, {.Text = QStringLiteral("&Zamknij"),
                                                  .Name = "CloseBtn",
                                                  .Place = TButtonsPlace::Bottom,
                                                  .Accepts = false,
                                                  .Default = false});
    CloseBtn = close.Button;
    side->addWidget(PrintBtn);
    side->addWidget(BitBtn1);
    side->addLayout(close.Row);
    root->addLayout(side);

    // The angle changes before the redraw reads the factor, so a turn made while the factor does
    // not read still counts and shows with the next good redraw. Angles need no wrapping, since
    // the projection uses only their sines and cosines.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Angles.Up(); Redraw3D(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Angles.Down(); Redraw3D(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Angles.Left(); Redraw3D(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { Angles.Right(); Redraw3D(); });
    connect(SkalaHEd, &QLineEdit::editingFinished, this, [this] { Redraw3D(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    PrepareDialog(this);
}

void TDlg3D::showEvent(QShowEvent* event)
{
    // The model may have been rebuilt while the kept dialog was hidden, so each showing draws
    // afresh.
    QDialog::showEvent(event);
    Redraw3D();
}

void TDlg3D::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resizes that arrive before the dialog is visible are skipped; showEvent draws at the final
    // size.
    if (isVisible())
        Redraw3D();
}

void TDlg3D::Redraw3D()
{
    double h = 0;
    if (!ReadUserNumber(SkalaHEd->text(), h))
        return;
    // Set only after a successful read: on bad text the factor, Picture and the label all keep
    // their last good state.
    skalaH = h;
    // A side of 0 would make a null QImage, so the picture is at least 1 x 1.
    const QSize size = PrintImg->size().expandedTo(QSize(1, 1));
    Picture = QImage(size, QImage::Format_RGB32);
    // Render3D sorts the model's own Trojkaty by depth, so a triangle's index does not survive a
    // redraw. Without a map viewport the scale falls back to 500.
    if (Triangulation)
        Render3D(Picture, *Triangulation, Angles.alfa_horiz, Angles.alfa_vert, skalaH,
                 MapViewport ? MapViewport->Scale : 500);
    PrintImg->setPixmap(QPixmap::fromImage(Picture));
}

void TDlg3D::PrintBtnClick()
{
    QPrinter& printer = Printer();
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowError(QStringLiteral("Nie można rozpocząć wydruku"));
        return;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The page width fixes the size and the height follows the picture's proportions: 640 x 480 on
    // a page 4800 wide goes from (10, 10) to (4780, 3570), as 480 * 4760 / 640 = 3570.
    painter.drawImage(PrintRect3D(Picture.width(), Picture.height(), page.width()), Picture);
    painter.end();
}

void TDlg3D::BitBtn1Click()
{
    const QString name = Prompt().SaveFileName(QStringLiteral("Zapisz"),
                                               QStringLiteral("Bitmapy (*.bmp);;Wszystkie pliki (*)"), QString());
    if (name.isEmpty())
        return;
    QString file = name;
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".bmp");
    QString error;
    // The data is BMP whatever ending the name has.
    if (!SaveBmp3D(Picture, file, error))
        ShowError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(file, error));
}

TDlg3D& Dlg3D()
{
    // QPointer becomes null when the main window deletes its child dialog, so a later call creates
    // a new one instead of returning a dangling reference.
    static QPointer<TDlg3D> dlg;
    if (!dlg) {
        QWidget* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TMainForm"))
                main = w;
        dlg = new TDlg3D(main);
    }
    return *dlg;
}
