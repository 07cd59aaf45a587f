/*
 * Ties Qt controls to a TDataSet in both directions. A navigator click becomes a data set call,
 * after which the enabled state of the buttons is worked out again. A binding passes what the user
 * enters to the edit buffer as it happens, and keeps one closure per control that copies the
 * current record back when Refresh runs. Nothing here subscribes to the data set, so code that
 * moves it by another route has to call UpdateButtons and Refresh itself.
 */
#include "ui/tables/DBControls.h"

#include "document/tables/DataSet.h"
#include "platform/UserPrompt.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

bool OpenTableForEditing(TDataSet& Table, const QString& Path)
{
    QString error;
    // An empty path is the failure signal and error holds the reason; Table has not been touched
    // at that point.
    const QString path = WritableTablePath(Path, &error);
    if (path.isEmpty()) {
        ShowError(error);
        return false;
    }
    if (!Table.OpenFile(path)) {
        ShowError(Table.ErrorText());
        return false;
    }
    return true;
}

namespace {

struct TButtonLook {
    const char* name;
    const char* text;
    const char* hint;
};

// Indexed by TButton, so the rows must keep the enum's order: nbDelete is 5 and takes the sixth
// row, "Delete".
const TButtonLook Looks[] = {
    {"First", "|<", "Pierwszy rekord"}, {"Prior", "<", "Poprzedni rekord"}, {"Next", ">", "Następny rekord"},
    {"Last", ">|", "Ostatni rekord"},   {"Insert", "+", "Wstaw rekord"},    {"Delete", "-", "Usuń rekord"},
    {"Post", "✓", "Zapisz zmiany"},     {"Cancel", "✗", "Anuluj zmiany"},   {"Refresh", "↻", "Odśwież dane"},
};

} // namespace

// DataSet is kept by reference and must outlive the navigator.
TDBNavigator::TDBNavigator(TDataSet& DataSet, const QList<TButton>& Buttons, QWidget* parent)
    : QWidget(parent), data_(DataSet)
{
    setObjectName(QStringLiteral("DBNavigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (TButton b : Buttons) {
        const TButtonLook& look = Looks[b];
        QToolButton* button = NamedToolButton(this, look.name, QString::fromUtf8(look.text), QString::fromUtf8(look.hint));
        layout->addWidget(button);
        // b is captured by value because the loop variable is gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, b] { BtnClick(b); });
        buttons_.append({b, button});
    }
    layout->addStretch();
}

// Null for a button that was not in the constructor's list.
QToolButton* TDBNavigator::Button(TButton B) const
{
    for (const auto& [b, button] : buttons_) {
        if (b == B)
            return button;
    }
    return nullptr;
}

// Only Delete, Post and Refresh can clear ok. A deletion the user declines leaves it true, so no
// error is shown. The buttons are updated after a failure too.
void TDBNavigator::BtnClick(TButton Button)
{
    bool ok = true;
    switch (Button) {
    case nbFirst:
        data_.First();
        break;
    case nbPrior:
        data_.Prior();
        break;
    case nbNext:
        data_.Next();
        break;
    case nbLast:
        data_.Last();
        break;
    case nbInsert:
        data_.Insert();
        break;
    case nbDelete:
        if (ConfirmDelete())
            ok = data_.Delete();
        break;
    case nbPost:
        ok = data_.Post();
        break;
    case nbCancel:
        data_.Cancel();
        break;
    case nbRefresh:
        ok = data_.Refresh();
        break;
    }
    if (!ok)
        ShowError(data_.ErrorText());
    UpdateButtons();
}

bool TDBNavigator::ConfirmDelete() const
{
    return Prompt().AskOkCancel(QStringLiteral("Usunąć rekord?"));
}

void TDBNavigator::UpdateButtons()
{
    const bool active = data_.Active();
    // While a record is being edited or inserted the four moves are disabled and Post and Cancel
    // enabled. Insert and Refresh take the default branch and need only an active table.
    const bool editing = data_.State() == TDataSet::dsEdit || data_.State() == TDataSet::dsInsert;
    for (const auto& [b, button] : buttons_) {
        bool on = active;
        switch (b) {
        case nbFirst:
        case nbPrior:
            on = active && !editing && !data_.Bof();
            break;
        case nbNext:
        case nbLast:
            on = active && !editing && !data_.Eof();
            break;
        case nbPost:
        case nbCancel:
            on = editing;
            break;
        case nbDelete:
            on = active && data_.RecordCount() > 0;
            break;
        default:
            break;
        }
        button->setEnabled(on);
    }
}

void TDBBinding::Bind(QLineEdit* Edit, const QString& Field)
{
    TDataSet* data = &data_;
    // textEdited fires for typing but not for setText, so filling the field does not write to the
    // record.
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [data, Field](const QString& text) {
        data->SetField(Field, text);
    });
    // The closure holds plain pointers to the data set and the control; both must still exist
    // whenever Refresh runs.
    refreshers_.append([data, Edit, Field] {
        const QString text = data->FieldText(Field);
        // Set only when it differs, so the cursor stays where the user types.
        if (Edit->text() != text) {
            const QSignalBlocker block(Edit);
            Edit->setText(text);
        }
    });
}

void TDBBinding::Bind(QComboBox* Box, const QString& Field)
{
    TDataSet* data = &data_;
    QObject::connect(Box, &QComboBox::currentTextChanged, Box, [data, Field](const QString& text) {
        // currentTextChanged also fires for changes made by code, so an equal text is dropped
        // rather than put into the edit buffer.
        if (data->FieldText(Field) != text)
            data->SetField(Field, text);
    });
    refreshers_.append([data, Box, Field] {
        QString text = data->FieldText(Field);
        // The list's entries are written with one decimal ("5.0").
        bool number = false;
        const double v = text.toDouble(&number);
        // A stored "5" becomes "5.0" when the list has that entry and is then selected; a number
        // without an entry, or a text, is shown as stored.
        if (number && Box->findText(QString::asprintf("%0.1f", v)) >= 0)
            text = QString::asprintf("%0.1f", v);
        if (Box->currentText() != text) {
            const QSignalBlocker block(Box);
            Box->setCurrentText(text);
        }
    });
}

void TDBBinding::Bind(QCheckBox* Box, const QString& Field)
{
    TDataSet* data = &data_;
    // clicked comes from the user only, unlike toggled, which setChecked would raise as well.
    QObject::connect(Box, &QCheckBox::clicked, Box, [data, Field](bool on) {
        data->SetField(Field, on ? QStringLiteral("Prawda") : QStringLiteral("Fałsz"));
    });
    refreshers_.append([data, Box, Field] {
        const QSignalBlocker block(Box);
        Box->setChecked(data->Field(Field).toBool());
    });
}

void TDBBinding::Refresh()
{
    for (const auto& r : refreshers_)
        r();
}
