#include "provider_p.h"
#include "common/settings_p.h"

using namespace Vantora;

void ProviderPrivate::scheduleEncouragement()
{
    encouragementTimer->stop();
    if (!q->isEnabled())
        return;
    if (lastEncouragementTime.isValid() && encouragementInterval <= 0)
        return;
    if (applicationStartsUntilEncouragement < 0 && applicationUsageTimeUntilEncouragement < 0)
        return;
    if (startCount < applicationStartsUntilEncouragement)
        return;
    if (telemetryMode >= highestTelemetryMode() && surveyInterval == 0)
        return;
    if (lastEncouragementTime.isValid() && (telemetryMode > Provider::NoTelemetry || surveyInterval >= 0))
        return;

    qint64 delaySeconds = encouragementDelay;
    if (applicationUsageTimeUntilEncouragement > 0)
        delaySeconds = qMax<qint64>(delaySeconds, applicationUsageTimeUntilEncouragement - currentApplicationTime());
    if (lastEncouragementTime.isValid())
        delaySeconds = qMax(delaySeconds, now().secsTo(lastEncouragementTime.addDays(encouragementInterval)));
    encouragementTimer->start(delaySeconds * 1000);
}

void ProviderPrivate::emitShowEncouragementMessage()
{
    lastEncouragementTime = now();
    writeProductValue(Settings::Key::lastEncouragement, lastEncouragementTime);
    writeGlobalValue(Settings::Key::lastEncouragement, lastEncouragementTime);
    Q_EMIT q->showEncouragementMessage();
}
