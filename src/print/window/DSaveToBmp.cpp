/*
 * Builds the options dialog for map bitmaps and hands over its choices. AskBitmapOptions shows it
 * and, on OK, Confirm copies the fields to BitmapDPI, BitmapPixelFormat and BitmapMirror, which
 * live outside the dialog, and the size to the caller's variables. The paper buttons and the
 * orientation work only on the text of the two size edits, which holds the size until then.
 */
#include "print/window/DSaveToBmp.h"

#include "document/Utils.h"
#include "print/MapBitmap.h"
#include "ui/buttons/PaperButtons.h"
#include "ui/buttons/DialogButtons.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDlgSaveToBmp::TDlgSaveToBmp(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("DlgSaveToBmp"));
    setWindowTitle(QStringLiteral("Zapis fragmentu mapy"));
    auto* layout = new QVBoxLayout(this);

    SizePanel = new QWidget(this);
    SizePanel->setObjectName(QStringLiteral("SizePanel"));
    auto* size = new QVBoxLayout(SizePanel);
    size->addWidget(new QLabel(QStringLiteral("Rozmiar fragmentu mapy (w milimetrach):"), SizePanel));
    auto* form = new QFormLayout;
    // The edits are children of SizePanel, so hiding the panel hides them with it.
    auto edit = [this](const char* Name, const QString& Text) {
        auto* e = new QLineEdit(Text, SizePanel);
        e->setObjectName(QLatin1String(Name));
        return e;
    };
    // The starting size, 297 by 210, is wider than high and so agrees with Poziomo being checked
    // below.
    Szer = edit("Szer", QStringLiteral("297"));
    Wys = edit("Wys", QStringLiteral("210"));
    DPI = edit("DPI", QStringLiteral("300"));
    form->addRow(QStringLiteral("Szerokość:"), Szer);
    form->addRow(QStringLiteral("Wysokość:"), Wys);
    auto* dpiRow = new QHBoxLayout;
    dpiRow->addWidget(DPI);
    dpiRow->addWidget(new QLabel(QStringLiteral("DPI (pixli na cal)"), SizePanel));
    form->addRow(QStringLiteral("Rozdzielczość:"), dpiRow);
    size->addLayout(form);
    auto* orientation = new QGroupBox(SizePanel);
    orientation->setObjectName(QStringLiteral("Orientacja"));
    auto* orientationLayout = new QHBoxLayout(orientation);
    Poziomo = new QRadioButton(QStringLiteral("Poziomo"), orientation);
    Pionowo = new QRadioButton(QStringLiteral("Pionowo"), orientation);
    // Checked before the toggled signal is connected; otherwise this call would already swap the
    // starting width and height.
    Poziomo->setChecked(true);
    orientationLayout->addWidget(Poziomo);
    orientationLayout->addWidget(Pionowo);
    size->addWidget(orientation);
    size->addLayout(AddPaperButtons(SizePanel, PaperButtons, [this](int Short, int Long) { SetPaperSize(Short, Long); }));
    ShowCB = new QCheckBox(QStringLiteral("Pokażę rozmiar myszką na ekranie"), SizePanel);
    ShowCB->setObjectName(QStringLiteral("ShowCB"));
    size->addWidget(ShowCB);
    layout->addWidget(SizePanel);
    // Once per change of the orientation, however it was chosen.
    connect(Poziomo, &QRadioButton::toggled, this, [this] { OrientacjaClick(); });

    auto* colours = new QHBoxLayout;
    colours->addWidget(new QLabel(QStringLiteral("Ilość kolorów:"), this));
    PixelFormat = new QComboBox(this);
    PixelFormat->setObjectName(QStringLiteral("PixelFormat"));
    // The order of the items is the order of the formats table in Confirm; a new or moved item
    // needs the same change there.
    PixelFormat->addItems({QStringLiteral("Monochromatyczny"), QStringLiteral("16 kolorów"),
                           QStringLiteral("256 kolorów"), QStringLiteral("Wszystkie kolory")});
    PixelFormat->setCurrentIndex(0);
    colours->addWidget(PixelFormat);
    layout->addLayout(colours);
    LewaMatrycaCB = new QCheckBox(QStringLiteral("Lewa matryca"), this);
    LewaMatrycaCB->setObjectName(QStringLiteral("LewaMatrycaCB"));
    layout->addWidget(LewaMatrycaCB);

    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"),
                                                      .Cancel = QStringLiteral("&Anuluj"),
                                                      .OkName = "OkBtn",
                                                      .Place = TButtonsPlace::Across});
    OkBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
}

bool TDlgSaveToBmp::AskBitmapOptions(bool ForPrint, double& HeightMM, double& WidthMM)
{
    // Set on each call, since the same dialog can serve a print and a saved fragment. The window
    // is then fitted to what is left visible.
    SizePanel->setVisible(!ForPrint);
    adjustSize();
    // On Cancel neither the bitmap settings nor the caller's size are changed.
    if (exec() != QDialog::Accepted)
        return false;
    Confirm(ForPrint, HeightMM, WidthMM);
    return true;
}

void TDlgSaveToBmp::Confirm(bool ForPrint, double& HeightMM, double& WidthMM)
{
    // For a print the size edits are hidden and the caller's values stay as they were.
    if (!ForPrint) {
        HeightMM = ParseReal(Wys->text());
        WidthMM = ParseReal(Szer->text());
    }
    // Taken over for a print too, although the edit is hidden then.
    BitmapDPI = DPI->text().trimmed().toInt();
    static const TPixelFormat formats[4] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                            TPixelFormat::pf16bit};
    // A combo box with nothing selected has index -1; the clamp turns that into 0, the monochrome
    // format, and keeps the index inside the table.
    BitmapPixelFormat = formats[std::clamp(PixelFormat->currentIndex(), 0, 3)];
    BitmapMirror = LewaMatrycaCB->isChecked();
}

// Follows the orientation chosen at the moment of the click. Sides of 210 and 297 give a width of
// 297 and a height of 210 with Poziomo, and the reverse with Pionowo.
void TDlgSaveToBmp::SetPaperSize(int Short, int Long)
{
    const bool across = Poziomo->isChecked();
    Szer->setText(QString::number(across ? Long : Short));
    Wys->setText(QString::number(across ? Short : Long));
}

// Runs on the toggled signal of Poziomo alone. The two radio buttons exclude each other, so that
// signal comes once per change; connecting Pionowo as well would swap twice and leave the size
// unchanged. The texts are exchanged as typed, without being parsed, so 297 by 210 becomes 210 by
// 297 and changing back restores it.
void TDlgSaveToBmp::OrientacjaClick()
{
    const QString w = Szer->text();
    Szer->setText(Wys->text());
    Wys->setText(w);
}
