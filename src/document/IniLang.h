#pragma once
// Form texts from "Polish.ini" beside the program. Every form passes itself
// to TranslateForm when it is created; the texts it was designed with
// (captions, hints, field labels, memo lines, list items) are replaced by
// those of the file's section named after the form. Without the file the
// designed texts stay.
//
// Keys of section S (the form's name less a trailing "_1" ... "_9"), with C
// a component's objectName and i an index from 0:
//   S.Caption                  the form's caption
//   S.C.Caption, S.C.Hint, S.C.DisplayLabel   (non-empty values only)
//   S.C.lines[i]               memo line; any value, an empty one included
//   S.C.items[i]               radio-group or combo item; non-empty only
#include <QString>

class QObject;

// The character set given to every font the program creates (Central
// European).
int DefaultCharset();

// How TranslateForm reaches the texts of a component. These defaults work
// on Qt meta-properties of any QObject: Caption is a writable QString
// property "title" or "text" ("windowTitle" for the form itself), Hint is
// "toolTip", DisplayLabel "displayLabel", memo lines and list items are
// QStringList properties "lines" and "items". The widget library installs
// an adapter that also knows its editors, combo boxes and radio groups.
class FormTextAdapter {
public:
    virtual ~FormTextAdapter() = default;

    // Each returns false when the object has no such text.
    virtual bool SetFormCaption(QObject* form, const QString& text);
    virtual bool SetCaption(QObject* obj, const QString& text);
    virtual bool SetHint(QObject* obj, const QString& text);
    virtual bool SetDisplayLabel(QObject* obj, const QString& text);

    // Number of memo lines; -1 when the object is not a memo.
    virtual int LineCount(const QObject* obj) const;
    virtual void SetLine(QObject* obj, int index, const QString& text);
    // Number of radio-group or combo-box items; -1 when it has none.
    virtual int ItemCount(const QObject* obj) const;
    virtual void SetItem(QObject* obj, int index, const QString& text);

    // A descendant that is a form of its own is translated by its own call,
    // not as a component of the form that holds it.
    virtual bool IsForm(const QObject* obj) const;
};

// Installs the adapter TranslateForm uses (not owned; nullptr restores the
// generic one).
void SetFormTextAdapter(FormTextAdapter* adapter);

// The section name of a form: its name less a trailing "_1" ... "_9". Only
// the first occurrence of each suffix is looked at, so a name in which the
// suffix occurs twice keeps it.
QString FormSectionName(const QString& formName);

// Translates one form and every component below it, in creation order.
// The file is looked for at every call until it is found, then read once
// and kept for the rest of the run.
void TranslateForm(QObject* form);

// Drops the file read by TranslateForm, so that the next call looks for it
// again (a fresh global state, tests).
void ForgetFormTexts();
