#pragma once
// The small tool windows above the main window (the zoom panel, the
// field-survey and measurement panels): they stay on top, open where the
// user left them in an earlier run (else beside the main window's tool
// bar), and hand keys and the wheel to the main window, so the map can be
// zoomed and panned while one of them has the focus.
#include <QString>
#include <QWidget>

class QHBoxLayout;
class TSpeedButton;

class TToolWindow : public QWidget {
    Q_OBJECT
public:
    // PlaceSection: the group of the user's settings that keeps the place.
    explicit TToolWindow(const QString& PlaceSection, QWidget* parent = nullptr);
    // The place it was last seen in this run, shown or hidden.
    ~TToolWindow() override;

    void PlaceWindow();
    void StorePlace() const;

protected:
    // A button at the end of the window's one row of buttons (made at the
    // first call), with its name, hint and text.
    TSpeedButton* AddRowButton(const char* Name, const QString& Hint, const QString& Text);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString placeSection_;
    bool placed_ = false;
    QHBoxLayout* row_ = nullptr;
};
