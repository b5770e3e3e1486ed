/*
 * Keeps the provider's list of data sources and answers questions from it. Registering a source
 * hands it the provider if it is a StartCountSource or a UsageTimeSource, lets it load its saved
 * state and then announces the change. The other methods work on that list in registration order:
 * one samples the sources that a telemetry mode covers into indented JSON, others give the highest
 * mode and a text description.
 */
#include "common/logging_p.h"
#include "provider_p.h"
#include "reportvalue_p.h"

#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Vantora;

void ProviderPrivate::addDataSource(AbstractDataSource *source)
{
    if (!source) {
        qCWarning(Log) << "Refusing to add a null data source";
        return;
    }
    // Compares pointers, not identifiers: two sources with the same id both enter the list, and
    // the later one takes over the entry in dataSourcesById.
    if (dataSources.contains(source)) {
        qCWarning(Log) << "Refusing to add data source" << source->id() << "a second time";
        return;
    }

    if (auto startCount = dynamic_cast<StartCountSource *>(source))
        startCount->setProvider(this);
    else if (auto usageTime = dynamic_cast<UsageTimeSource *>(source))
        usageTime->setProvider(this);

    dataSources.push_back(source);
    dataSourcesById.insert(source->id(), source);

    auto settings = productSettings();
    // Keeps the keys of different sources apart: a source with id "cpu" loads from the group
    // "Source-cpu".
    settings->beginGroup(sourceGroup(source));
    source->load(settings.get());
    settings.reset();

    Q_EMIT q->dataSourcesChanged();
}

bool ProviderPrivate::isValidSource(const AbstractDataSource *source) const
{
    if (source->id().isEmpty()) {
        qCWarning(Log) << "Skipping data source with empty name!";
        return false;
    }
    if (source->description().isEmpty()) {
        qCWarning(Log) << "Source" << source->id() << "has no description, ignoring!";
        return false;
    }
    return true;
}

bool ProviderPrivate::isReported(const AbstractDataSource *source, Provider::TelemetryMode mode) const
{
    return isValidSource(source) && source->isActive() && mode >= source->telemetryMode();
}

QByteArray ProviderPrivate::jsonData(Provider::TelemetryMode mode) const
{
    QJsonObject report;
    // NoTelemetry must skip the loop entirely, since a source whose own mode is NoTelemetry would
    // pass the comparison in isReported().
    if (mode != Provider::NoTelemetry) {
        for (AbstractDataSource *source : dataSources) {
            if (!isReported(source, mode))
                continue;
            const QVariant value = source->data();
            const QJsonValue json = reportValue(value);
            if (json.isUndefined())
                qCWarning(Log) << "wrong type for" << source->id() << value;
            else
                report.insert(source->id(), json);
        }
    }
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

Provider::TelemetryMode ProviderPrivate::highestTelemetryMode() const
{
    // Stays NoTelemetry when there are no sources; inactive sources count too.
    Provider::TelemetryMode highest = Provider::NoTelemetry;
    for (const AbstractDataSource *source : dataSources)
        highest = qMax(highest, source->telemetryMode());
    return highest;
}

QString ProviderPrivate::describeDataSources() const
{
    QString text;
    for (const AbstractDataSource *source : dataSources)
        text += telemetryModeKey(source->telemetryMode()) + QLatin1String(": ") + source->name() + QLatin1Char('\n');
    return text;
}
