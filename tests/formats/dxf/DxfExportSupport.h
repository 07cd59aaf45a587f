/*
 * Sets up a global map at a known scale with fixed DXF settings, exports it into the test's own
 * directory and offers two ways to look at the result. One splits the bytes into raw code and
 * value groups, checking line ends and pairing on the way. The other hands the file to ezdxf in a
 * Python process and returns its reading as JSON. Tests fill the global lists first and export
 * afterwards, since the export takes its content from those lists.
 */
#pragma once
// What the DXF export tests share: an export of the global map into the
// test's home, the file's groups, and the file as ezdxf reads it.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

class DxfExportTestBase : public GlobalStateTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the viewport and settings written below belong to the
        // global state it prepares. At scale 1000 a length of 10 tenths of a millimetre becomes 1
        // m.
        GlobalStateTest::SetUp();
        MapViewport->Scale = 1000;
        Cfg.DXF3D = true;
        Cfg.DXFNormalLine = false;
        Cfg.DXFTrueColor = false;
    }
    void TearDown() override
    {
        // Recode entries are global too, so they are emptied here and cannot rename codes in the
        // next test.
        ClearTables();
        GlobalStateTest::TearDown();
    }

    QString Export(int mode = 0, const QString& name = QStringLiteral("out.dxf"))
    {
        const QString path = home->File(name);
        QString error;
        EXPECT_TRUE(ExportMapToDxf(path, mode, &error)) << error.toStdString();
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        // Opened without text translation, so the CR bytes that Groups checks are kept.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Code and value pairs of the file (codes as padded), decoded.
    static QList<std::pair<QString, QString>> Groups(const QByteArray& bytes)
    {
        QList<std::pair<QString, QString>> g;
        QList<QByteArray> lines = bytes.split('\n');
        // A file ending in a line feed splits with an empty last piece, which would upset the
        // pairing.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        EXPECT_EQ(lines.size() % 2, 0);
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            EXPECT_TRUE(lines[i].endsWith('\r') && lines[i + 1].endsWith('\r'));
            const QByteArray c = lines[i].chopped(1), v = lines[i + 1].chopped(1);
            g.append({cp1250::decode(c.data(), c.size()), cp1250::decode(v.data(), v.size())});
        }
        return g;
    }
    // The groups of the ENTITIES section.
    static QList<std::pair<QString, QString>> EntityGroups(const QByteArray& bytes)
    {
        const auto all = Groups(bytes);
        QList<std::pair<QString, QString>> out;
        // Starts after the section's name and stops before ENDSEC, so neither group is returned.
        bool in = false;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].first == QLatin1String("  2") && all[i].second == QLatin1String("ENTITIES")) {
                in = true;
                continue;
            }
            if (in && all[i].first == QLatin1String("  0") && all[i].second == QLatin1String("ENDSEC"))
                break;
            if (in)
                out.append(all[i]);
        }
        return out;
    }

    static bool HaveEzdxf()
    {
        // The static result means Python is started once per process, however many tests ask.
        static const bool have = [] {
            int rc = -1;
            RunCommand(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")},
                       QByteArray(), &rc);
            return rc == 0;
        }();
        return have;
    }
    // The file as ezdxf reads it (dump_dxf.py); the audit must be clean.
    static QJsonObject Ezdxf(const QString& path)
    {
        // Starting at -1 keeps a status that was not filled in from passing as success.
        int rc = -1;
        const QByteArray out = RunCommand(QStringLiteral("/usr/bin/python3"),
                                          {SourcePath(QStringLiteral("tests/formats/dxfexport/dump_dxf.py")), path},
                                          QByteArray(), &rc);
        EXPECT_EQ(rc, 0) << out.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(out).object();
        EXPECT_TRUE(o.value(QStringLiteral("errors")).toArray().isEmpty())
            << QJsonDocument(o.value(QStringLiteral("errors")).toArray()).toJson().toStdString();
        return o;
    }
    static QJsonArray Entities(const QJsonObject& o) { return o.value(QStringLiteral("entities")).toArray(); }
    static QJsonArray OfType(const QJsonArray& entities, const char* type)
    {
        QJsonArray out;
        for (const auto& e : entities) {
            if (e.toObject().value(QStringLiteral("type")).toString() == QLatin1String(type))
                out.append(e);
        }
        return out;
    }
    // An index past the end reads as 0.
    static double At(const QJsonValue& v, int i) { return v.toArray().at(i).toDouble(); }

    // A line of terrain points (north, east).
    static T_Line* AddLine(int code, std::initializer_list<std::pair<double, double>> pts, double width = 1.3,
                           unsigned layer = 0)
    {
        // The new line is handed to MapObjects and returned, so a test can go on changing it.
        auto* l = new T_Line(0, 0, layer, clBlack, code, width);
        for (const auto& [x, y] : pts)
            l->AddPoint(x, y);
        MapObjects->Add(l);
        return l;
    }
};

// Whether a DXF point (east, north) is within 1e-4 of the terrain point.
inline bool NearTerrain(const QJsonValue& dxf, double north, double east)
{
    // The axes cross over here: DXF x is compared with east, DXF y with north.
    const QJsonArray a = dxf.toArray();
    return std::fabs(a.at(0).toDouble() - east) <= 1e-4 && std::fabs(a.at(1).toDouble() - north) <= 1e-4;
}
