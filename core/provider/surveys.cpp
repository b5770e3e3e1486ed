#include "logging_p.h"
#include "provider_p.h"

using namespace Vantora;

bool ProviderPrivate::selectSurvey(const SurveyInfo &survey)
{
    qCDebug(Log) << "got survey:" << survey.url() << survey.target();
    if (!q->isEnabled())
        return false;
    if (!survey.isValid())
        return false;
    if (completedSurveys.contains(survey.uuid().toString(QUuid::WithBraces)))
        return false;
    if (surveyInterval != 0 && lastSurveyTime.addDays(surveyInterval) > now())
        return false;
    if (!survey.target().isEmpty()) {
        // Targets are evaluated once the expression language is in place; until then no
        // targeted survey is offered.
        return false;
    }
    qCDebug(Log) << "picked survey:" << survey.url();
    Q_EMIT q->surveyAvailable(survey);
    return true;
}

void ProviderPrivate::surveyCompleted(const SurveyInfo &info)
{
    completedSurveys.push_back(info.uuid().toString(QUuid::WithBraces));
    lastSurveyTime = now();
    auto settings = productSettings();
    settings->beginGroup(QStringLiteral("Mirelo"));
    settings->setValue(QStringLiteral("LastSurvey"), lastSurveyTime);
    settings->setValue(QStringLiteral("CompletedSurveys"), completedSurveys);
    settings.reset();
    writeGlobalValue(QStringLiteral("LastSurvey"), lastSurveyTime);
}

QVariant ProviderPrivate::sourceValue(const QString &sourceId) const
{
    for (AbstractDataSource *source : dataSources) {
        if (source->id() == sourceId)
            return source->data();
    }
    return QVariant();
}
