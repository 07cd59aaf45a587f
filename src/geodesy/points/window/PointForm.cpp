/*
 * Supplies the typed-point fields that several dialogs share, together with the helpers that keep
 * them usable. AddPointForm creates the widgets and stores them in the caller's TPointForm;
 * FillPointCodes, KeepNumberCharacters and ReadPointNumbers then work on single widgets and keep
 * no state.
 */
#include "geodesy/points/window/PointForm.h"

#include "document/Globals.h"
#include "document/Tstlist.h"
#include "platform/DecimalSeparator.h"
#include "platform/NumberMessage.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/SmallDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

// The widgets belong to Form from the start, but the returned grid has no parent, so the caller
// has to put it into a layout.
QGridLayout* AddPointForm(QWidget* Form, TPointForm& Fields)
{
    auto* grid = new QGridLayout;
    const auto row = [&](int r, QWidget* field, const QString& label) {
        auto* l = new QLabel(label, Form);
        l->setBuddy(field);
        grid->addWidget(l, r, 0);
        grid->addWidget(field, r, 1);
    };
    const auto edit = [&](int r, const char* name, const QString& label) {
        auto* e = new QLineEdit(Form);
        e->setObjectName(QLatin1String(name));
        row(r, e, label);
        return e;
    };
    Fields.NumberEd = edit(0, "NumberEd", QStringLiteral("Numer :"));
    Fields.XEd = edit(1, "XEd", QStringLiteral("X :"));
    Fields.YEd = edit(2, "YEd", QStringLiteral("Y :"));
    Fields.HeightEd = edit(3, "HeightEd", QStringLiteral("Wysokość :"));
    Fields.HeightEd->setText(QStringLiteral("0"));
    Fields.CodeEd = new QComboBox(Form);
    Fields.CodeEd->setObjectName(QStringLiteral("CodeEd"));
    Fields.CodeEd->setEditable(true);
    Fields.CodeEd->setInsertPolicy(QComboBox::NoInsert);
    row(4, Fields.CodeEd, QStringLiteral("Kod :"));
    return grid;
}

void FillPointCodes(QComboBox* CodeEd)
{
    // Clearing the list also empties the edit field, and the first item added becomes current. The
    // text is therefore saved first and written back last, which also keeps a code that is not in
    // the list.
    const QString code = CodeEd->currentText();
    CodeEd->clear();
    if (SymbolTypes) {
        for (const T_Symbol_Type* t : *SymbolTypes)
            CodeEd->addItem(t->Code);
    }
    CodeEd->setCurrentIndex(-1);
    CodeEd->setEditText(code);
}

// With ',' as the separator, "12.5m" becomes "12,5". Only characters are filtered, so "1-2" passes
// and is left for the number reading to judge.
void KeepNumberCharacters(QLineEdit* Edit)
{
    const QChar sep = GetDecimalSeparator();
    const QChar other = sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    const QString old = Edit->text();
    QString t = old;
    t.replace(other, sep);
    QString kept;
    kept.reserve(t.size());
    for (QChar c : t) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == sep)
            kept += c;
    }
    // Writing only on a change leaves the cursor alone in a clean field, and stops a handler of
    // the text's change signal from calling itself endlessly.
    if (kept != old)
        Edit->setText(kept);
}

// Reads in the order X, Y, height and stops at the first bad field, so after false the earlier
// outputs may already be overwritten and none should be used.
bool ReadPointNumbers(QLineEdit* XEd, QLineEdit* YEd, QLineEdit* HeightEd, double& X, double& Y, double& H)
{
    const std::pair<QLineEdit*, double*> fields[] = {{XEd, &X}, {YEd, &Y}, {HeightEd, &H}};
    for (const auto& [edit, value] : fields) {
        if (!ReadTypedReal(edit->text(), *value)) {
            ShowError(BadRealNumberMessage());
            edit->setFocus();
            return false;
        }
    }
    return true;
}
