#pragma once
// Controls bound to a TDataSet: a record navigator and edit fields that show
// the current record and put what the user types into the edit buffer.
// Showing a record never edits it: the controls are filled with their
// signals blocked.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TDataSet;

// Opens the table for editing, from the user's writable copy of a shipped
// one; what fails is shown in a message and gives false.
bool OpenTableForEditing(TDataSet& Table, const QString& Path);

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum TButton { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh };
    // The buttons given, in this order.
    TDBNavigator(TDataSet& DataSet, const QList<TButton>& Buttons, QWidget* parent = nullptr);

    // Runs a button's action; a database error is shown in a message.
    void BtnClick(TButton Button);
    QToolButton* Button(TButton Button) const;
    // Enables the buttons as the data set's state allows.
    void UpdateButtons();

private:
    bool ConfirmDelete() const;
    TDataSet& data_;
    QList<QPair<TButton, QToolButton*>> buttons_;
};

class TDBBinding {
public:
    explicit TDBBinding(TDataSet& DataSet) : data_(DataSet) {}

    void Bind(QLineEdit* Edit, const QString& Field);
    // An editable list: the text is the field's value.
    void Bind(QComboBox* Box, const QString& Field);
    // A logical field shown as a check box.
    void Bind(QCheckBox* Box, const QString& Field);
    // Shows the current record in every bound control.
    void Refresh();

private:
    TDataSet& data_;
    QList<std::function<void()>> refreshers_;
};
