#pragma once
// The row of buttons A0 to A5 of the dialogs that size a picture in
// millimetres: a click hands the sheet's short and long sides to the
// dialog, which orders them by its orientation.
#include <functional>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The short and long sides of the sheets A0 to A5, in millimetres.
struct TPaperSides {
    int Short, Long;
};
inline constexpr TPaperSides kPaperSides[6] = {{841, 1189}, {594, 841}, {420, 594},
                                               {297, 420},  {210, 297}, {148, 210}};

// Makes the six buttons (object names "A0" to "A5") as children of Parent
// into a new row, which it returns; Buttons gets them in that order.
QHBoxLayout* AddPaperButtons(QWidget* Parent, QPushButton* (&Buttons)[6],
                             const std::function<void(int Short, int Long)>& Chosen);
