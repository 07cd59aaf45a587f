#pragma once
// PROJ's command-line tools as the independent oracle of the geodesy tests,
// and the points they are asked about.
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace oracle {

constexpr double Deg = std::numbers::pi / 180;

struct LatLon {
    double lat, lon; // degrees
};

// n points spread evenly at random (fixed seed) over a box in degrees.
inline std::vector<LatLon> Points(int n, double latMin, double latMax, double lonMin, double lonMax,
                                  unsigned seed = 1965)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> la(latMin, latMax), lo(lonMin, lonMax);
    std::vector<LatLon> out;
    for (int i = 0; i < n; ++i) {
        const double lat = la(gen);
        out.push_back({lat, lo(gen)});
    }
    return out;
}

// Runs a tool with one input line per row and returns the numbers of each
// output line; an empty result when the tool failed or answered a
// different number of lines.
inline std::vector<std::vector<double>> RunTool(const QString& program, const QStringList& args,
                                            const std::vector<std::vector<double>>& rows)
{
    QByteArray input;
    for (const auto& row : rows) {
        QStringList cells;
        for (double v : row)
            cells << QString::number(v, 'f', 12);
        input += cells.join(QLatin1Char(' ')).toLatin1() + '\n';
    }
    int code = 0;
    const QByteArray out = RunCommand(program, args, input, &code);
    std::vector<std::vector<double>> result;
    if (code != 0)
        return result;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> cells = line.simplified().split(' ');
        if (line.trimmed().isEmpty())
            continue;
        std::vector<double> values;
        for (const QByteArray& c : cells) {
            bool ok = false;
            const double v = c.toDouble(&ok);
            values.push_back(ok ? v : NAN);
        }
        result.push_back(values);
    }
    if (result.size() != rows.size())
        result.clear();
    return result;
}

// Metres between two nearby geographic points (degrees).
inline double GroundDistance(double lat1, double lon1, double lat2, double lon2)
{
    const double r = 6378137;
    const double dy = (lat2 - lat1) * Deg * r;
    const double dx = (lon2 - lon1) * Deg * r * std::cos(lat1 * Deg);
    return std::hypot(dx, dy);
}

} // namespace oracle

#define REQUIRE_PROGRAM(name)                                   \
    do {                                                        \
        if (!HaveProgram(QStringLiteral(name)))                 \
            GTEST_SKIP() << name " (PROJ) is not installed";   \
    } while (0)
