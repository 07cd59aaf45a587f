#pragma once
// The custom tool bar: the 18 placeholder buttons of the main window's
// CustomPanel become copies of K-1 hint records (a kind letter and the
// record's ID in the settings' CustomMenu keys), of main-menu commands or of
// other windows' speed buttons. The keys are read once at start; the K-1
// code browser's "+" mode adds K-1 buttons while the program runs (not
// stored). A click on a set-up button runs what it stands for.
#include <QChar>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class TSpeedButton;

// Builds CustomPanel from the settings (tervanda.ini, or Talvo.ini unless
// its CustomMenu/NewFormat is "1"). MenuPanel: a panel whose speed buttons
// mirror menu commands and other buttons (the CustomMenuPanel, -Button,
// CustomMainMenu and CustomMenuItem keys); the main window has none with
// buttons.
void ReadCustomToolbar(QWidget* MenuPanel = nullptr);

// A K-1 hint record's button: caption the kind letter, hint the record's
// description, glyph its symbol; false (the button unchanged) when the
// family's hint table has no record of that ID.
bool SetupK1Button(TSpeedButton* Button, int ID, QChar Kind);
// Mirrors a menu command (Item nullptr: found by the top-level menu's
// caption, exactly as defined, and the command's caption with or without
// "&"); false when there is none or it is disabled or hidden.
bool SetupMenuItemButton(TSpeedButton* Button, QAction* Item, const QString& MenuCaption,
                         const QString& ItemCaption);
// Mirrors a speed button of another window (Source nullptr: the last
// window named FormName and on it the last speed button named ButtonName).
bool SetupMirrorButton(TSpeedButton* Button, TSpeedButton* Source, const QString& FormName,
                       const QString& ButtonName);
// The first hidden placeholder of CustomPanel becomes a K-1 button; with all
// of them in use nothing happens. False when no button was added.
bool AddCustomK1Button(int ID, QChar Kind);
// The first enabled, visible command under Menu (searched depth first)
// whose caption equals Caption, "&" removed from both; nullptr when Menu is
// disabled or hidden or holds none.
QAction* FindMenuItemByCaption(QAction* Menu, const QString& Caption);
// The top-level main-menu item of that caption (exact, "&" included).
QAction* MainMenuByCaption(const QString& Caption);

// What a set-up button stands for; it runs when the button is clicked.
enum class TCustomButtonKind { None, K1Record, MenuItem, Mirror };
TCustomButtonKind CustomButtonKind(const TSpeedButton* Button);
void CustomButtonClick(TSpeedButton* Button);
// Forgets every button's meaning (a new main window, tests).
void ResetCustomToolbar();
