/*
 * Carries a font between UserFont and the controls of a dialog, with a sample drawn from the
 * result. SetFont fills the controls, ExecuteAssign runs the dialog and hands the font back. Each
 * change the user finishes goes through DrawSample, which first reads the controls into UserFont,
 * so the sample and UserFont agree. DuringChange stops that reading while the controls are being
 * filled. The background flag is not part of TFont and lives in its check box alone.
 */
#include "ui/dialogs/FontDlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "platform/DecimalSeparator.h"
#include "platform/NumberMessage.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TFontDlg> g_fontDlg;

// Size of both the label and the image drawn for it, so the sample is shown unscaled.
constexpr int SampleWidth = 260, SampleHeight = 60;

} // namespace

QString VectorFontListName()
{
    return QStringLiteral("#Wektorowy");
}

// The sign of Size is dropped: 14 and -14 both give 3.5.
QString FontHeightText(int Size)
{
    return FormatDecimals(1, std::abs(Size) / 4.0);
}

TFontDlg::TFontDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontDlg"));
    setWindowTitle(QStringLiteral("Wybierz czcionkę"));

    auto* grid = new QGridLayout(this);
    FontEd = new QLineEdit(this);
    FontEd->setObjectName(QStringLiteral("FontEd"));
    FontL_B = new QListWidget(this);
    FontL_B->setObjectName(QStringLiteral("FontL_B"));
    SizeEd = new QLineEdit(this);
    SizeEd->setObjectName(QStringLiteral("SizeEd"));
    SizeL_B = new QListWidget(this);
    SizeL_B->setObjectName(QStringLiteral("SizeL_B"));
    SizeL_B->addItems({QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("1.8"), QStringLiteral("2.5"),
                       QStringLiteral("3.5"), QStringLiteral("5.0"), QStringLiteral("7.0"), QStringLiteral("10.0")});
    grid->addWidget(new QLabel(QStringLiteral("Czcionka:"), this), 0, 0);
    grid->addWidget(FontEd, 1, 0);
    grid->addWidget(FontL_B, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Wysokość [mm]:"), this), 0, 1);
    grid->addWidget(SizeEd, 1, 1);
    grid->addWidget(SizeL_B, 2, 1);

    Effects = new QGroupBox(QStringLiteral("Efekty specjalne"), this);
    Effects->setObjectName(QStringLiteral("GroupBox1"));
    auto* fx = new QVBoxLayout(Effects);
    StrikeOut = new QCheckBox(QStringLiteral("&Przekreślenie"), Effects);
    StrikeOut->setObjectName(QStringLiteral("StrikeOut"));
    Underline = new QCheckBox(QStringLiteral("P&odkreślenie"), Effects);
    Underline->setObjectName(QStringLiteral("Underline"));
    fx->addWidget(StrikeOut);
    fx->addWidget(Underline);
    BoldCB = new QCheckBox(QStringLiteral("Po&grubiony"), this);
    BoldCB->setObjectName(QStringLiteral("BoldCB"));
    ItalicCB = new QCheckBox(QStringLiteral("&Pismo pochyłe"), this);
    ItalicCB->setObjectName(QStringLiteral("ItalicCB"));
    HideTextCB = new QCheckBox(QStringLiteral("P&rzesłania tło"), this);
    HideTextCB->setObjectName(QStringLiteral("HideTextCB"));
    auto* styles = new QVBoxLayout;
    styles->addWidget(Effects);
    styles->addWidget(BoldCB);
    styles->addWidget(ItalicCB);
    styles->addWidget(HideTextCB);
    styles->addStretch();
    grid->addLayout(styles, 2, 2);

    auto* sampleBox = new QGroupBox(QStringLiteral("Przykład"), this);
    sampleBox->setObjectName(QStringLiteral("GroupBox2"));
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    ImageF = new QLabel(sampleBox);
    ImageF->setObjectName(QStringLiteral("ImageF"));
    ImageF->setFixedSize(SampleWidth, SampleHeight);
    sampleLayout->addWidget(ImageF);
    grid->addWidget(sampleBox, 3, 0, 1, 2);

    // The controls are read before accept() closes the dialog, so UserFont is current even if the
    // field with the focus has not reported its end of editing.
    const TOkCancel okCancel = OkCancelButtons(this, {.Place = TButtonsPlace::Top, .OnOk = [this] {
                                                          ReadFontFromControls();
                                                          accept();
                                                      }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    grid->addLayout(okCancel.Row, 3, 2);

    // The screen fonts and the stroke font in code-point order, so that
    // "#Wektorowy" comes first.
    QStringList names = QFontDatabase::families();
    names << VectorFontListName();
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    FontL_B->addItems(names);

    connect(FontL_B, &QListWidget::itemClicked, this, [this] { FontL_BClick(); });
    connect(SizeL_B, &QListWidget::itemClicked, this, [this] { SizeL_BClick(); });
    connect(FontEd, &QLineEdit::editingFinished, this, [this] { DrawSample(); });
    connect(SizeEd, &QLineEdit::editingFinished, this, [this] { DrawSample(); });
    // clicked, not toggled: setChecked in ShowFontInControls does not emit it, so filling the
    // boxes starts no drawing.
    for (QCheckBox* b : {StrikeOut, Underline, BoldCB, ItalicCB, HideTextCB})
        connect(b, &QCheckBox::clicked, this, [this] { DrawSample(); });

    PrepareDialog(this);
}

// The controls are filled again from UserFont at each show; the background box is left as SetFont
// set it.
void TFontDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowFontInControls();
}

// The flag is set apart from the font because ShowFontInControls knows nothing of it.
void TFontDlg::SetFont(const TFont& ft, bool hideBackground)
{
    UserFont = ft;
    ShowFontInControls();
    HideTextCB->setChecked(hideBackground);
}

// Shows whatever SetFont put in last, so SetFont comes first. On cancel ft and hideBackground keep
// the caller's values.
bool TFontDlg::ExecuteAssign(TFont& ft, bool& hideBackground)
{
    if (ShowModal(*this) != QDialog::Accepted)
        return false;
    ReadFontFromControls();
    ft = UserFont;
    hideBackground = HideTextCB->isChecked();
    return true;
}

// Fills the controls under DuringChange, then draws with the flag off, since DrawSample has to
// read them. The height thus passes through its text: Size -10 is shown as 2.5 and comes back as
// 10. One decimal is enough for this trip, as an error of 0.05 mm is 0.2 of a size unit and rounds
// away.
void TFontDlg::ShowFontInControls()
{
    DuringChange = true;
    FontEd->setText(UserFont.Name);
    // A font missing from the list keeps its name in the edit field; the list's current row is
    // then left alone.
    const auto found = FontL_B->findItems(UserFont.Name, Qt::MatchExactly);
    if (!found.isEmpty())
        FontL_B->setCurrentItem(found.first());
    SizeEd->setText(FontHeightText(UserFont.Size));
    Underline->setChecked(UserFont.Underline);
    StrikeOut->setChecked(UserFont.StrikeOut);
    BoldCB->setChecked(UserFont.Bold);
    ItalicCB->setChecked(UserFont.Italic);
    DuringChange = false;
    DrawSample();
}

// Does nothing while the controls are being filled, as a half-filled set would overwrite UserFont.
void TFontDlg::ReadFontFromControls()
{
    if (DuringChange)
        return;
    UserFont.Name = FontEd->text();
    double h = 0;
    // A height that does not read becomes 2.5 in the field too, so the user sees what is used;
    // Size is then 10.
    if (!ReadTypedReal(SizeEd->text(), h)) {
        h = 2.5;
        SizeEd->setText(QStringLiteral("2.5"));
    }
    // Quarter millimetres, rounded to the nearest: 1.8 gives 7.2 and so 7, 3.5 gives 14.
    UserFont.Size = int(std::lround(h * 4));
    UserFont.Underline = Underline->isChecked();
    UserFont.StrikeOut = StrikeOut->isChecked();
    UserFont.Italic = ItalicCB->isChecked();
    UserFont.Bold = BoldCB->isChecked();
}

// Also the step that brings UserFont up to date, since it reads the controls before it draws.
void TFontDlg::DrawSample()
{
    const QString text = QStringLiteral("AaBbYyZzNnKk");
    Sample = QImage(SampleWidth, SampleHeight, QImage::Format_RGB32);
    Sample.fill(Qt::white);
    ReadFontFromControls();
    if (UseVectorFont(UserFont)) {
        TCanvas canvas(&Sample);
        canvas.Pen.Color = clBlack;
        const int p = std::abs(FontHeight(UserFont));
        // VectFont is shared with code outside the dialog, so angle, justification, size and
        // underline are set for each sample.
        VectFont->SetAngle(0);
        VectFont->SetStringJustify(0, 0);
        VectFont->SetGlyphSize(p, p);
        VectFont->Underline = UserFont.Underline;
        VectFont->TextOutXY(canvas, 10, 10, text);
    } else {
        QPainter painter(&Sample);
        QFont f = UserFont.ToQFont();
        // QFont takes only pixel sizes above 0, hence the lower bound of 1.
        f.setPixelSize(std::max(1, std::abs(FontHeight(UserFont))));
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, 10, SampleWidth - 10, SampleHeight - 10), Qt::AlignLeft | Qt::AlignTop, text);
    }
    ImageF->setPixmap(QPixmap::fromImage(Sample));
}

// setText does not emit editingFinished, so the sample is drawn here explicitly; SizeL_BClick does
// the same.
void TFontDlg::FontL_BClick()
{
    if (QListWidgetItem* item = FontL_B->currentItem())
        FontEd->setText(item->text());
    DrawSample();
}

void TFontDlg::SizeL_BClick()
{
    if (QListWidgetItem* item = SizeL_B->currentItem())
        SizeEd->setText(item->text());
    DrawSample();
}

TFontDlg& FontDlg()
{
    if (!g_fontDlg)
        g_fontDlg = std::make_unique<TFontDlg>();
    return *g_fontDlg;
}

// Deletes the dialog, which ends references got from FontDlg(); a later FontDlg() makes a new one.
// As a widget it has to go while the application object still exists.
void FreeFontDlg()
{
    g_fontDlg.reset();
}
