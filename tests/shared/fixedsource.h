// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_FIXEDSOURCE_H
#define MIRELO_TESTS_FIXEDSOURCE_H

#include <MireloCore/abstractdatasource.h>

#include <QtCore/QSettings>
#include <QtCore/QVariantMap>

namespace MireloTest {

//! A data source with a value set by the test, counting how often it is sampled and reset.
class FixedSource : public Vantora::AbstractDataSource
{
public:
    FixedSource(const QString &id, Vantora::Provider::TelemetryMode mode, const QVariant &value,
                const QString &description = QStringLiteral("A value set by the test."))
        : AbstractDataSource(id, mode)
        , value(value)
        , text(description)
    {}

    QString name() const override { return QStringLiteral("Fixed ") + id(); }
    QString description() const override { return text; }
    QVariant data() override
    {
        ++dataCalls;
        return value;
    }

    QVariant value;
    QString text;
    int dataCalls = 0;
    int resetCalls = 0;
    QString resetGroup;

protected:
    void resetImpl(QSettings *settings) override
    {
        ++resetCalls;
        resetGroup = settings->group();
    }
};

//! The value shape of the counters, {"value": value}.
inline QVariantMap valueMap(const QVariant &value)
{
    return QVariantMap{{QStringLiteral("value"), value}};
}

} // namespace MireloTest

#endif
