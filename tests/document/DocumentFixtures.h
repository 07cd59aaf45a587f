/*
 * Resolves fixture names to paths and reads the bytes found there.
 */
#pragma once
// The map files of tests/document/fixtures.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

inline QString Fixture(const QString& name)
{
    // The trailing slash is needed, as name is appended unchanged.
    return SourcePath(QStringLiteral("tests/document/fixtures/") + name);
}

inline QByteArray FixtureBytes(const QString& name)
{
    return ReadBytes(Fixture(name));
}
