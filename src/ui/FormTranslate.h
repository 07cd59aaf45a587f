#pragma once
// Form-text translation for real widgets: the adapter that tells
// TranslateForm (document/IniLang.h) where a widget keeps its caption, hint,
// memo lines and list items.
#include "document/IniLang.h"

class QWidget;

// What the widgets of our forms are in the terms of Polish.ini:
// - caption: the window title of a form, the tab text of a tab page, the
//   title of a group box or menu, the text of a label, button or action;
//   line edits have none (their text is the user's);
// - hint: the tool tip;
// - memo lines: the lines of a QPlainTextEdit or QTextEdit (plain text);
// - items: the entries of a QComboBox, and the radio buttons held directly
//   by a QGroupBox (a radio group), in creation order;
// - a widget that is a window of its own (not a menu or a pop-up list) is
//   a form of its own.
class WidgetFormTextAdapter : public FormTextAdapter {
public:
    bool SetFormCaption(QObject* form, const QString& text) override;
    bool SetCaption(QObject* obj, const QString& text) override;
    int LineCount(const QObject* obj) const override;
    void SetLine(QObject* obj, int index, const QString& text) override;
    int ItemCount(const QObject* obj) const override;
    void SetItem(QObject* obj, int index, const QString& text) override;
    bool IsForm(const QObject* obj) const override;
};

// Installs the widget adapter (once) and translates the form.
void TranslateForm(QWidget* form);
