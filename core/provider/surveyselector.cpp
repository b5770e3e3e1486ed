// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "surveyselector_p.h"

#include "common/clock_p.h"
#include "common/logging_p.h"
#include "targetexpressionevaluator.h"
#include "targetexpressionparser.h"

#include <MireloCore/surveyinfo.h>

using namespace Vantora;

bool SurveySelector::accepts(const SurveyInfo &survey, int surveyIntervalDays,
                             SurveyTargetExpressionDataProvider &values) const
{
    if (!survey.isValid())
        return false;
    // Only a web page is handed to the application, never a local file or a script.
    const QString scheme = survey.url().scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCWarning(Log) << "Ignoring survey" << survey.uuid().toString(QUuid::WithoutBraces) << "with URL scheme"
                       << scheme;
        return false;
    }
    if (completedSurveys.contains(survey.uuid().toString(QUuid::WithBraces)))
        return false;
    if (surveyIntervalDays != 0 && lastSurveyTime.addDays(surveyIntervalDays) > Clock::current()->now())
        return false;
    if (!survey.target().isEmpty()) {
        TargetExpressionParser parser;
        if (!parser.parse(survey.target())) {
            qCDebug(Log) << "failed to parse target expression";
            return false;
        }
        TargetExpressionEvaluator evaluator(&values);
        if (!evaluator.evaluate(parser.expression()))
            return false;
    }
    return true;
}

void SurveySelector::complete(const SurveyInfo &survey, const QDateTime &time)
{
    completedSurveys.push_back(survey.uuid().toString(QUuid::WithBraces));
    lastSurveyTime = time;
}
