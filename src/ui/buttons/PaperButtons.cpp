/*
 * Builds the row of paper-size buttons, each reporting its sheet's sides to one shared callback.
 */
#include "ui/buttons/PaperButtons.h"

#include "ui/buttons/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* AddPaperButtons(QWidget* Parent, QPushButton* (&Buttons)[6],
                             const std::function<void(int Short, int Long)>& Chosen)
{
    auto* papers = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("A%1").arg(i);
        Buttons[i] = NamedButton(Parent, name.toLatin1().constData(), name);
        papers->addWidget(Buttons[i]);
        // The button keeps its own copy of Chosen, but whatever Chosen refers to must outlive the
        // button. A click on A4 passes 210 and 297.
        QObject::connect(Buttons[i], &QPushButton::clicked, Buttons[i], [Chosen, i] { Chosen(kPaperSides[i].Short, kPaperSides[i].Long); });
    }
    return papers;
}
