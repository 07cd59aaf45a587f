/*
 * Replaces the texts of a form by looking them up in a nested hash that is filled from the ini
 * file on first need. TranslateForm picks the form's section, sets the form's caption and then
 * walks the tree of child objects, composing a key for each named one and handing the values found
 * to an adapter. The hash and the installed adapter are plain globals without locking, so an
 * adapter has to be installed before the forms that need it are translated.
 */
#include "document/IniLang.h"

#include "platform/AppPaths.h"
#include "platform/Font.h"
#include "platform/IniFile.h"

#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <memory>

namespace {

// The whole file, indexed once: section -> key -> value, both lower-cased
// (ini names ignore case; the first of equal names wins).
using Section = QHash<QString, QString>;
// Null means not loaded. A failed load leaves it null, which is what makes the next call try
// again.
std::unique_ptr<QHash<QString, Section>> g_texts;

FormTextAdapter g_generic;
FormTextAdapter* g_adapter = nullptr;

const QHash<QString, Section>* texts()
{
    if (g_texts)
        return g_texts.get();
    const QString file = AppPaths::FindCaseInsensitive(AppPaths::DataDir(), QStringLiteral("Polish.ini"));
    if (file.isEmpty())
        return nullptr;
    const IniFile ini(file);
    if (!ini.Loaded())
        return nullptr;
    auto all = std::make_unique<QHash<QString, Section>>();
    for (const QString& name : ini.Sections()) {
        const QString lower = name.toLower();
        // A later section whose name differs only in case is skipped whole; its keys are not
        // merged into the first one.
        if (all->contains(lower))
            continue;
        Section& s = (*all)[lower];
        for (const QString& key : ini.Keys(name)) {
            const QString k = key.toLower();
            if (!s.contains(k))
                s.insert(k, ini.ReadString(name, key, QString()));
        }
    }
    g_texts = std::move(all);
    return g_texts.get();
}

// Yields an invalid property unless the type matches exactly, so a text is never converted into,
// say, a numeric property that happens to bear the name. Dynamic properties are not found, as only
// the meta-object is searched.
QMetaProperty stringProperty(const QObject* obj, const char* name, int type)
{
    const QMetaObject* mo = obj->metaObject();
    const int idx = mo->indexOfProperty(name);
    if (idx < 0)
        return QMetaProperty();
    const QMetaProperty p = mo->property(idx);
    if (!p.isReadable() || !p.isWritable() || p.metaType().id() != type)
        return QMetaProperty();
    return p;
}

bool writeString(QObject* obj, const char* name, const QString& text)
{
    const QMetaProperty p = stringProperty(obj, name, QMetaType::QString);
    return p.isValid() && p.write(obj, text);
}

int listCount(const QObject* obj, const char* name)
{
    const QMetaProperty p = stringProperty(obj, name, QMetaType::QStringList);
    return p.isValid() ? int(p.read(obj).toStringList().size()) : -1;
}

// Reading the property gives a copy of the list, so the changed copy has to be written back whole.
void setListEntry(QObject* obj, const char* name, int index, const QString& text)
{
    const QMetaProperty p = stringProperty(obj, name, QMetaType::QStringList);
    if (!p.isValid())
        return;
    QStringList list = p.read(obj).toStringList();
    if (index < 0 || index >= list.size())
        return;
    list[index] = text;
    p.write(obj, list);
}

// Serves one TranslateForm call. It keeps a reference into g_texts, so the hash must not be
// dropped while it works.
class Translator {
public:
    Translator(const Section& section, const QString& prefix, FormTextAdapter& adapter)
        : section_(section), prefix_(prefix), adapter_(adapter)
    {
    }

    // A key's value; def when the key is missing.
    QString Value(const QString& key, const QString& def = QString()) const
    {
        // Keys repeat the section name: prefix "Main." and key "Ok.Caption" look up
        // "main.ok.caption". A key present with an empty value returns that empty value, not def.
        const auto it = section_.constFind((prefix_ + key).toLower());
        return it == section_.constEnd() ? def : it.value();
    }

    void Component(QObject* obj)
    {
        const QString c = obj->objectName() + QLatin1Char('.');
        QString v = Value(c + QLatin1String("Caption"));
        if (!v.isEmpty())
            adapter_.SetCaption(obj, v);
        v = Value(c + QLatin1String("Hint"));
        if (!v.isEmpty())
            adapter_.SetHint(obj, v);
        v = Value(c + QLatin1String("DisplayLabel"));
        if (!v.isEmpty())
            adapter_.SetDisplayLabel(obj, v);

        // Keys are read only for entries that exist: a file cannot make a
        // list grow.
        const int lines = adapter_.LineCount(obj);
        // A count of -1 skips the loop just as 0 does; the same holds for the items below.
        for (int i = 0; i < lines; ++i) {
            // The marker stands for a missing key; an empty value empties
            // the line.
            const QString marker = QStringLiteral("fsdef");
            v = Value(c + QStringLiteral("lines[%1]").arg(i), marker);
            if (v != marker)
                adapter_.SetLine(obj, i, v);
        }
        const int items = adapter_.ItemCount(obj);
        for (int i = 0; i < items; ++i) {
            v = Value(c + QStringLiteral("items[%1]").arg(i));
            if (!v.isEmpty())
                adapter_.SetItem(obj, i, v);
        }
    }

    // Unnamed objects have no keys, but their children are still visited, since named components
    // may sit inside a nameless container. A nested form is skipped with its whole subtree.
    // Adapter setters must not add or remove children of parent during this loop.
    void Children(QObject* parent)
    {
        for (QObject* child : parent->children()) {
            if (adapter_.IsForm(child))
                continue;
            if (!child->objectName().isEmpty())
                Component(child);
            Children(child);
        }
    }

private:
    const Section& section_;
    const QString prefix_;
    FormTextAdapter& adapter_;
};

} // namespace

int DefaultCharset()
{
    return DefaultCharsetValue;
}

bool FormTextAdapter::SetFormCaption(QObject* form, const QString& text)
{
    return writeString(form, "windowTitle", text) || SetCaption(form, text);
}

// "text" is tried only when "title" is absent or refuses the write, so an object having both
// changes its title alone.
bool FormTextAdapter::SetCaption(QObject* obj, const QString& text)
{
    return writeString(obj, "title", text) || writeString(obj, "text", text);
}

bool FormTextAdapter::SetHint(QObject* obj, const QString& text)
{
    return writeString(obj, "toolTip", text);
}

bool FormTextAdapter::SetDisplayLabel(QObject* obj, const QString& text)
{
    return writeString(obj, "displayLabel", text);
}

int FormTextAdapter::LineCount(const QObject* obj) const
{
    return listCount(obj, "lines");
}

void FormTextAdapter::SetLine(QObject* obj, int index, const QString& text)
{
    setListEntry(obj, "lines", index, text);
}

int FormTextAdapter::ItemCount(const QObject* obj) const
{
    return listCount(obj, "items");
}

void FormTextAdapter::SetItem(QObject* obj, int index, const QString& text)
{
    setListEntry(obj, "items", index, text);
}

bool FormTextAdapter::IsForm(const QObject*) const
{
    return false;
}

void SetFormTextAdapter(FormTextAdapter* adapter)
{
    g_adapter = adapter;
}

// At most one suffix goes: "Main_2" gives "Main" and "A_1_2" gives "A_1". "Main_12" stays whole,
// because "_1" is not at its end and "_2" does not occur.
QString FormSectionName(const QString& formName)
{
    QString s = formName;
    for (int n = 1; n <= 9; ++n) {
        const QString suffix = QLatin1Char('_') + QString::number(n);
        const qsizetype at = s.indexOf(suffix);
        if (at >= 0 && at + suffix.size() == s.size()) {
            s.chop(suffix.size());
            break;
        }
    }
    return s;
}

void TranslateForm(QObject* form)
{
    if (!form)
        return;
    const QHash<QString, Section>* all = texts();
    if (!all)
        return;
    const QString s = FormSectionName(form->objectName());
    const auto it = all->constFind(s.toLower());
    if (it == all->constEnd())
        return;
    // Chosen anew at each call, so a newly installed adapter affects later forms only.
    FormTextAdapter& adapter = g_adapter ? *g_adapter : g_generic;
    Translator t(it.value(), s + QLatin1Char('.'), adapter);
    const QString caption = t.Value(QStringLiteral("Caption"));
    if (!caption.isEmpty())
        adapter.SetFormCaption(form, caption);
    t.Children(form);
}

void ForgetFormTexts()
{
    g_texts.reset();
}
