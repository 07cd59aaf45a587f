#pragma once
// A bar button with the extras the program's buttons carry: a Tag that
// handlers set and read, and a press handler that sees where the button was
// pressed (the four-way buttons take their direction from it).
#include <QIcon>
#include <QToolButton>
#include <functional>

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    int Tag = 0;
    // Pressed in (toggle buttons and the current tool).
    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }

    // Called with the press position before the click.
    std::function<void(int X, int Y)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The program's own picture data/icons/<Name>.svg (beside the executable or
// in the installed share folder), drawn from the SVG at whatever size and
// device pixel ratio it is shown; a null icon when the file is missing or
// unreadable.
QIcon ProgramIcon(const QString& Name);
// Gives the button the picture named after it (its object name); false
// when there is none.
bool SetProgramIcon(TSpeedButton* Button);

// A button named for the handlers that find it, with its hint, showing its
// own picture (ProgramIcon of its name), else the icon given, else the text.
TSpeedButton* NewSpeedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon,
                             const QString& text);

// Text of a hint "tooltip|status text": the tooltip part goes to the
// widget's tool tip, the status part (the whole hint when it has no '|') to
// its status tip, which the status bar shows under the mouse.
void SetHint(QWidget* widget, const QString& hint);
// The same for every widget below root whose tool tip holds a '|' (after the
// form texts were translated).
void SplitHints(QWidget* root);
