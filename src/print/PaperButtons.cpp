/*
 * Builds a row of six buttons for the sheets A0 to A5 and passes the clicked sheet's short and
 * long side, in millimetres, to the caller.
 */
#include "print/PaperButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* AddPaperButtons(QWidget* Parent, QPushButton* (&Buttons)[6],
                             const std::function<void(int Short, int Long)>& Chosen)
{
    static const int sides[6][2] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297}, {148, 210}};
    auto* papers = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        Buttons[i] = new QPushButton(QStringLiteral("A%1").arg(i), Parent);
        Buttons[i]->setObjectName(QStringLiteral("A%1").arg(i));
        papers->addWidget(Buttons[i]);
        // Chosen is copied into the connection, so it need not outlive this call.
        QObject::connect(Buttons[i], &QPushButton::clicked, Buttons[i], [Chosen, i] { Chosen(sides[i][0], sides[i][1]); });
    }
    return papers;
}
