/*
 * Provides the common part of a table editor window: a dataset, three bound fields, a navigator
 * and a preview image. The constructor makes the controls, and the subclass then calls Finish to
 * lay them out and show the first state. A move to another record comes in through
 * DataSource1DataChange, and typing in the code or the formula goes straight to RedrawPreview.
 * Both end in the subclass's DrawPreview.
 */
#include "ui/tables/TableEditor.h"
#include "ui/buttons/DialogButtons.h"

#include "document/Utils.h"
#include "platform/UserPrompt.h"
#include "ui/tables/DBControls.h"
#include "ui/PrepareDialog.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

TTableEditor::TTableEditor(const QString& Name, const QString& Caption, QSize PreviewSize, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    // The window deletes itself on closing, so it must be created with new, and a plain pointer
    // kept to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    binding_ = new TDBBinding(Ms);
    Preview = QImage(PreviewSize, QImage::Format_RGB32);
    Preview.fill(Qt::white);
    EditCode = new QLineEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditDesc = new QLineEdit(this);
    EditDesc->setObjectName(QStringLiteral("EditDesc"));
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(PreviewSize);
    Image->setFrameShape(QFrame::Box);
    using N = TDBNavigator;
    DBNavigator = new TDBNavigator(Ms,
                                   {N::nbFirst, N::nbPrior, N::nbNext, N::nbLast, N::nbInsert, N::nbDelete,
                                    N::nbPost, N::nbCancel, N::nbRefresh},
                                   this);
    SpeedButton1 = NamedToolButton(this, "SpeedButton1", QStringLiteral("+"), QStringLiteral("Dodaj symbole z innej tabeli"));
    binding_->Bind(EditCode, QStringLiteral("Code"));
    binding_->Bind(EditName, QStringLiteral("Name"));
    binding_->Bind(EditDesc, QStringLiteral("Desc"));
    Ms.OnDataChange = [this] { DataSource1DataChange(); };
    Ms.OnStateChange = [this] { DBNavigator->UpdateButtons(); };
    // The preview follows the definition as it is typed, whether or not
    // the field took the text yet.
    connect(EditDesc, &QLineEdit::textChanged, this, &TTableEditor::RedrawPreview);
    connect(EditCode, &QLineEdit::textChanged, this, &TTableEditor::RedrawPreview);
    connect(SpeedButton1, &QToolButton::clicked, this, &TTableEditor::SpeedButton1Click);
}

TTableEditor::~TTableEditor()
{
    // The dataset outlives this body as a member, so it must stop calling back before the binding
    // its handler uses is deleted.
    Ms.OnDataChange = nullptr;
    Ms.OnStateChange = nullptr;
    delete binding_;
}

// To be called from the subclass's constructor once its own fields exist: the last step reaches
// the pure virtual DrawPreview, which the base constructor could not call.
void TTableEditor::Finish(QWidget* ownFields)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kod"), EditCode);
    form->addRow(QStringLiteral("Opis"), EditName);
    form->addRow(QStringLiteral("Formuła"), EditDesc);
    layout->addLayout(form);
    if (ownFields)
        layout->addWidget(ownFields);
    layout->addWidget(new QLabel(QStringLiteral("Podgląd"), this));
    layout->addWidget(Image);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator, 1);
    bottom->addWidget(SpeedButton1);
    layout->addLayout(bottom);
    PrepareDialog(this);
    // The size is fixed last, when every control is in the layout and counts in the size hint.
    setFixedSize(sizeHint());
    DataSource1DataChange();
}

bool TTableEditor::EditTable(const QString& Name)
{
    return OpenTableForEditing(Ms, Name);
}

void TTableEditor::DataSource1DataChange()
{
    // The fields are refreshed first, as the preview is drawn from their texts.
    binding_->Refresh();
    RedrawPreview();
    DBNavigator->UpdateButtons();
}

void TTableEditor::RedrawPreview()
{
    // The same image is used each time, so the previous drawing is wiped first.
    Preview.fill(Qt::white);
    DrawPreview(Preview);
    Image->setPixmap(QPixmap::fromImage(Preview));
}

void TTableEditor::SpeedButton1Click()
{
    UserPrompt::FileDialogRequest request;
    request.caption = QStringLiteral("Otwórz");
    request.filters = {QStringLiteral("Tabele (*.db)"), QStringLiteral("Wszystkie piliki (*.*)")};
    request.dir = QFileInfo(Ms.FilePath()).absolutePath();
    const QString file = Prompt().OpenFileDialog(request);
    if (file.isEmpty())
        return;
    AppendTable(file);
}

bool TTableEditor::AppendTable(const QString& Path)
{
    QString error;
    const bool ok = AppendTableRecords(Ms, Path, &error);
    if (!ok)
        ShowError(error);
    // Refreshed after a failure too, since some records may have been appended before it stopped.
    DataSource1DataChange();
    return ok;
}
