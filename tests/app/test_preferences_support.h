// Helpers of the preferences tests: the raw settings store the Preferences object
// writes (the test main keeps it in a private temporary folder) and a fixture that
// starts every test from an empty store.
#pragma once

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

#include "preferences.h"

inline std::unique_ptr<QSettings> rawStore()
{
    QString organisation = QCoreApplication::organizationDomain();
    if (organisation.isEmpty()) organisation = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(organisation, QCoreApplication::applicationName());
}

inline void clearStore()
{
    auto s = rawStore();
    s->clear();
    s->sync();
}

// Writes raw values under "Preferences/" as another program (or a damaged file) would.
inline void putRaw(const QString& key, const QVariant& value)
{
    auto s = rawStore();
    s->setValue(QStringLiteral("Preferences/") + key, value);
    s->sync();
}

inline QVariant getRaw(const QString& key)
{
    return rawStore()->value(QStringLiteral("Preferences/") + key);
}

inline bool hasRaw(const QString& key)
{
    return rawStore()->contains(QStringLiteral("Preferences/") + key);
}

class EmptyStore : public ::testing::Test {
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }
};
