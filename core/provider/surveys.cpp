/*
 * Filters the server's survey offers and records completed surveys. selectSurvey() leaves the
 * target expression, its costliest check, for last and announces an offer that passes.
 * surveyCompleted() updates the list and the time those checks read, in memory and in the
 * settings; announcing alone records nothing.
 */
#include "common/logging_p.h"
#include "provider_p.h"
#include "common/settings_p.h"
#include "targeting/targetexpressionevaluator.h"
#include "targeting/targetexpressionparser.h"

using namespace Vantora;

bool ProviderPrivate::selectSurvey(const SurveyInfo &survey)
{
    qCDebug(Log) << "got survey:" << survey.url() << survey.target();
    if (!q->isEnabled())
        return false;
    if (!survey.isValid())
        return false;
    // Must use the same text form as surveyCompleted() stores, or a completed survey would be
    // offered again.
    if (completedSurveys.contains(survey.uuid().toString(QUuid::WithBraces)))
        return false;
    // An interval of 0 means no pause. With 90 days and a survey completed 30 days ago, offers are
    // refused for 60 more.
    if (surveyInterval != 0 && lastSurveyTime.addDays(surveyInterval) > now())
        return false;
    if (!survey.target().isEmpty()) {
        TargetExpressionParser parser;
        if (!parser.parse(survey.target())) {
            qCDebug(Log) << "failed to parse target expression";
            return false;
        }
        TargetExpressionEvaluator evaluator(this);
        if (!evaluator.evaluate(parser.expression()))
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
    settings->beginGroup(Settings::group);
    settings->setValue(Settings::Key::lastSurvey, lastSurveyTime);
    settings->setValue(Settings::Key::completedSurveys, completedSurveys);
    settings.reset();
    writeGlobalValue(Settings::Key::lastSurvey, lastSurveyTime);
}

QVariant ProviderPrivate::sourceValue(const QString &sourceId) const
{
    // The first source with this id wins; an unknown id gives an invalid QVariant.
    for (AbstractDataSource *source : dataSources) {
        if (source->id() == sourceId)
            return source->data();
    }
    return QVariant();
}
