/*
 * Asks for the colour, place and size of a bitmap, and can save the raster in TmpBmp to disk. One
 * dialog is built on the first BmpDlg call and reused until FreeBmpDlg, so its entries last from
 * one showing to the next. Place and size stay as text in the edits, while OK turns the chosen
 * colour button into kolor. TmpBmp has to be set before the dialog is shown, since showing it
 * decides whether the save button appears.
 */
#include "raster/edit/window/Bmp_dlg.h"

#include "document/Globals.h"
#include "platform/UserPrompt.h"
#include "raster/edit/WorldFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/NumberMessage.h"
#include "ui/buttons/PaperButtons.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Has no parent widget, so it lives until FreeBmpDlg deletes it.
TBmpDlg* bmpDlg = nullptr;

// Indexed by the id of the colour button, in the order of the names in the constructor. The low
// byte is red: 0x0000FF belongs to "Czerwony" and 0xFF0000 to "Niebieski". The sixth button has no
// entry, as its colour is read when OK is pressed.
const TColor Colours[5] = {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000, 0x008000};

} // namespace

TBmpDlg::TBmpDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("BmpDlg"));
    setWindowTitle(QStringLiteral("Parametry bitmapy"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Wszystkie wymiary w metrach w terenie"), this));

    auto* colourBox = new QGroupBox(QStringLiteral("Kolor"), this);
    colourBox->setObjectName(QStringLiteral("KolorRB"));
    auto* colourLayout = new QVBoxLayout(colourBox);
    KolorRB = new QButtonGroup(this);
    const QStringList names{QStringLiteral("Bez zmiany"), QStringLiteral("Czarny"), QStringLiteral("Czerwony"),
                            QStringLiteral("Niebieski"), QStringLiteral("Zielony"), QStringLiteral("Jak na ekranie")};
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names[i], colourBox);
        // The position in the list becomes the id that OKBtnClick reads, so reordering the names
        // means reordering Colours and moving the test for 5.
        KolorRB->addButton(b, i);
        colourLayout->addWidget(b);
    }
    KolorRB->button(0)->setChecked(true);
    layout->addWidget(colourBox);

    auto edit = [this](const char* Name, QWidget* Owner) {
        auto* e = new QLineEdit(Owner);
        e->setObjectName(QLatin1String(Name));
        return e;
    };
    auto* place = new QGroupBox(QStringLiteral("Położenie"), this);
    auto* placeLayout = new QFormLayout(place);
    Xed = edit("Xed", place);
    Yed = edit("Yed", place);
    placeLayout->addRow(QStringLiteral("X:"), Xed);
    placeLayout->addRow(QStringLiteral("Y:"), Yed);
    Myszka = new QCheckBox(QStringLiteral("Pokażę myszką"), place);
    Myszka->setObjectName(QStringLiteral("Myszka"));
    Myszka->setChecked(true);
    placeLayout->addRow(Myszka);
    layout->addWidget(place);
    // The clicked signal comes from the user only, not from setChecked; code that sets the box
    // itself has to call MyszkaClick afterwards.
    connect(Myszka, &QCheckBox::clicked, this, [this] { MyszkaClick(); });

    auto* size = new QGroupBox(QStringLiteral("Rozmiar"), this);
    auto* sizeLayout = new QVBoxLayout(size);
    auto* sizeForm = new QFormLayout;
    Szer = edit("Szer", size);
    Wys = edit("Wys", size);
    sizeForm->addRow(QStringLiteral("Szerokość:"), Szer);
    sizeForm->addRow(QStringLiteral("Wysokość:"), Wys);
    sizeLayout->addLayout(sizeForm);
    sizeLayout->addLayout(AddPaperButtons(size, PaperButtons, [this](int Short, int Long) { SetPaperSize(Short, Long); }));
    Button1 = NamedButton(size, "Button1", QStringLiteral("Przeskaluj o..."));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    sizeLayout->addWidget(Button1);
    auto* orientation = new QGroupBox(QStringLiteral("Orientacja"), size);
    orientation->setObjectName(QStringLiteral("Orientacja"));
    auto* orientationLayout = new QHBoxLayout(orientation);
    // Radio buttons with the same parent exclude each other, so this pair needs no button group.
    Poziomo = new QRadioButton(QStringLiteral("Poziomo"), orientation);
    Pionowo = new QRadioButton(QStringLiteral("Pionowo"), orientation);
    Poziomo->setChecked(true);
    orientationLayout->addWidget(Poziomo);
    orientationLayout->addWidget(Pionowo);
    sizeLayout->addWidget(orientation);
    layout->addWidget(size);

    // The colour is stored before accept closes the dialog, so kolor is ready when the caller gets
    // control back.
    const TOkCancel okCancel = OkCancelButtons(this, {.Place = TButtonsPlace::Across, .OnOk = [this] {
                                                          OKBtnClick();
                                                          accept();
                                                      }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    SaveBtn = NamedButton(this, "SaveBtn", QStringLiteral("&Zapisz BMP"));
    okCancel.Row->addWidget(SaveBtn);
    layout->addLayout(okCancel.Row);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });

    PrepareDialog(this);
    // Brings the X and Y edits in line with the box checked above, which sent no click.
    MyszkaClick();
}

void TBmpDlg::showEvent(QShowEvent* Event)
{
    // Run before the base class handles the event, so the save button is already right when the
    // dialog appears.
    FormActivate();
    QDialog::showEvent(Event);
}

void TBmpDlg::FormActivate()
{
    SaveBtn->setVisible(TmpBmp != nullptr);
}

// Pointing with the mouse makes typed coordinates needless, so X and Y are disabled and greyed
// while the box is checked. Their texts are kept and can be edited again once it is cleared.
void TBmpDlg::MyszkaClick()
{
    const bool shown = Myszka->isChecked();
    for (QLineEdit* e : {Xed, Yed}) {
        e->setEnabled(!shown);
        QPalette p = e->palette();
        // Without a colour group, setColor covers the active, inactive and disabled states alike,
        // so the grey also holds for a disabled edit.
        p.setColor(QPalette::Text, shown ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
        e->setPalette(p);
    }
}

void TBmpDlg::OKBtnClick()
{
    const int i = KolorRB->checkedId();
    // Id 5 takes ActiveColor as it is at this moment. The clamp keeps the index inside the table:
    // checkedId gives -1 when no button is checked, which becomes 0, the entry of "Bez zmiany".
    kolor = i == 5 ? ActiveColor : Colours[std::clamp(i, 0, 4)];
}

// Multiplies both sizes by one typed factor, keeping their proportions: 100 and 50 with 1.5 become
// 150.00 and 75.00. The results are rounded to two decimals, and a further scaling starts from
// those rounded texts.
void TBmpDlg::Button1Click()
{
    QString value = QStringLiteral("1");
    if (!Prompt().InputQuery(QStringLiteral("Przeskalowanie"), QStringLiteral("Podaj współczynnik przeskalowania"), value))
        return;
    double f = 0, w = 0, h = 0;
    // Every text is read before any changes: a bad one leaves both edits.
    if (!ReadTypedReal(value, f) || !ReadTypedReal(Szer->text(), w) || !ReadTypedReal(Wys->text(), h)) {
        ShowError(BadRealNumberMessage());
        return;
    }
    // QString::number writes a dot, which is swapped for the separator in use so that the edits
    // match what the user types.
    auto text = [](double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), GetDecimalSeparator()); };
    Szer->setText(text(w * f));
    Wys->setText(text(h * f));
}

void TBmpDlg::SetPaperSize(int Short, int Long)
{
    const bool upright = Pionowo->isChecked();
    Szer->setText(QString::number(upright ? Long : Short));
    Wys->setText(QString::number(upright ? Short : Long));
}

// Saves TmpBmp with its world files and leaves the dialog open, whether or not the writing
// succeeds.
void TBmpDlg::SaveBtnClick()
{
    if (!TmpBmp)
        return;
    UserPrompt::FileDialogRequest request;
    request.filters = {QStringLiteral("Bitmapy (*.bmp)"), QStringLiteral("Wszystkie pliki (*)")};
    const QString chosen = Prompt().SaveFileDialog(request);
    if (chosen.isEmpty())
        return;
    // The extension is added before the check for an existing file, so the question concerns the
    // name really written: "plan" is looked up as "plan.bmp".
    const QString name = BmpFileName(chosen);
    if (QFileInfo::exists(name) && !Prompt().AskYesNo(QStringLiteral("Plik %1 już istnieje. Zastąpić go?").arg(name)))
        return;
    QString failed, why;
    // The message names the file that failed, which may be a world file after the BMP itself was
    // written.
    if (!SaveRasterBmp(*TmpBmp, name, &failed, &why))
        ShowError(QStringLiteral("Błąd podczas zapisu danych do pliku !\n%1\n%2").arg(failed, why));
}

TBmpDlg& BmpDlg()
{
    if (!bmpDlg)
        bmpDlg = new TBmpDlg;
    return *bmpDlg;
}

void FreeBmpDlg()
{
    delete bmpDlg;
    // Lets the next BmpDlg call build a new dialog with the initial settings; references obtained
    // earlier must not be used after this.
    bmpDlg = nullptr;
}
