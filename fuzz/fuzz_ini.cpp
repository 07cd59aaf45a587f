// Our ini class on arbitrary bytes, as the settings file (tervanda.ini) and
// the form texts (Polish.ini) reach it. Besides the sanitizers' findings it
// checks that what the class writes reads back to the same sections, keys
// and values, and that the settings reader takes any file.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/IniLang.h"
#include "document/Settings.h"
#include "platform/Cp1250.h"
#include "platform/IniFile.h"
#include "platform/UserPrompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <cstdint>
#include <cstdlib>

namespace {

void WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(FuzzFileFolder() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the fuzz input to the temporary folder");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    InstallSilentPrompt();
    // The settings and form texts are looked up in the folder the inputs
    // are written to.
    qputenv("TERVANDA_HOME", FuzzFileFolder().toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    IniFile ini;
    ini.LoadFromText(cp1250::decode(bytes));
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            (void)ini.ReadInteger(section, key, 0);
            (void)ReadIniReal(ini, section, key, 0);
        }
    }
    IniFile again;
    again.LoadFromText(ini.ToText());
    if (again.Sections() != ini.Sections())
        Fail("the written ini reads back with other sections");
    for (const QString& section : ini.Sections()) {
        if (again.Keys(section) != ini.Keys(section))
            Fail("the written ini reads back with other keys");
        for (const QString& key : ini.Keys(section)) {
            if (again.ReadString(section, key, QString()) != ini.ReadString(section, key, QString()))
                Fail("the written ini reads back with other values");
        }
    }

    // The same bytes as the settings file and as the form texts.
    const FreshStateForRun state;
    WriteBytes(QStringLiteral("tervanda.ini"), bytes);
    LoadSettings();
    WriteBytes(QStringLiteral("Polish.ini"), bytes);
    ForgetFormTexts();
    QObject form;
    form.setObjectName(QStringLiteral("MainForm"));
    TranslateForm(&form);
    ForgetFormTexts();
    return 0;
}
