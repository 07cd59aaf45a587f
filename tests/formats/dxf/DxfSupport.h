#pragma once
// Helpers of the DXF import tests: drawings written from group lists, the
// import run under a scripted prompt, the objects of the open map by class,
// and the ezdxf fixtures made once per run by the committed script.
#include "document/Globals.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "formats/dxf/DxfReader.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "support/ObjectsOf.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// A DXF file from its lines (code, value, code, value, ...), joined by EOL.
inline QByteArray DxfText(const QStringList& lines, const char* eol = "\r\n")
{
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += eol;
    }
    return out;
}

// The lines of an ENTITIES-only drawing around the entity lines.
inline QStringList EntitiesOnly(const QStringList& entities)
{
    return QStringList{"0", "SECTION", "2", "ENTITIES"} + entities + QStringList{"0", "ENDSEC", "0", "EOF"};
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The folder of the ezdxf fixtures, made on first use; empty (and the
// tests skip) when python3-ezdxf is missing.
inline QString EzdxfFixtures()
{
    static QTemporaryDir dir;
    static int state = 0; // 0 not tried, 1 made, 2 failed
    if (state == 0) {
        int code = -1;
        RunCommand(QStringLiteral("/usr/bin/python3"),
                   {SourcePath(QStringLiteral("tests/formats/dxf/make_fixtures.py")), dir.path()}, QByteArray(),
                   &code);
        state = code == 0 ? 1 : 2;
    }
    return state == 1 ? dir.path() : QString();
}

// Imports the file under the prompt; the prompt's script must be used up.
inline void ImportUnder(ScriptedPrompt& prompt, const QString& path)
{
    ScopedPrompt scope(prompt);
    ImportDxf(path);
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.Done());
}
