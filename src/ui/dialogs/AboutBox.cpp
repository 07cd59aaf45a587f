/*
 * Builds the about window in one pass: the program title in larger bold type, the notice text in a
 * read-only scrolling field, and a single button that closes it.
 */
#include "ui/dialogs/AboutBox.h"

#include "NoticeText.h"
#include "document/Globals.h"
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("O programie"));
    auto* layout = new QVBoxLayout(this);
    Title = new QLabel(ProgramTitle(), this);
    QFont big = Title->font();
    big.setBold(true);
    // Relative to the default font: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    Title->setFont(big);
    layout->addWidget(Title);
    Notice = new QPlainTextEdit(QString::fromUtf8(NoticeText), this);
    Notice->setReadOnly(true);
    Notice->setMinimumSize(520, 280);
    layout->addWidget(Notice);
    const TCloseButton close = CloseButton(this, {.Name = "OKButton"});
    OKButton = close.Button;
    layout->addLayout(close.Row);
}
