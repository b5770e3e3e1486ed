// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "surveyselector_p.h"

#include "settingsfile_p.h"

#include "common/clock_p.h"
#include "common/settings_p.h"
#include "common/logging_p.h"
#include "targetexpressionevaluator.h"
#include "targetexpressionparser.h"

#include <MireloCore/surveyinfo.h>

using namespace Vantora;

// Decides whether a survey may be offered and keeps the record that decision rests on. load()
// fills the completed list and lastTime from the settings, accepts() tests a survey against them
// without changing them, and complete() updates both in memory before writing them out. Call
// load() first, or surveys taken in earlier runs count as new.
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
    // Must use the same braced form that complete() stores, or no survey taken would be
    // recognised.
    if (completed.contains(survey.uuid().toString(QUuid::WithBraces)))
        return false;
    // An interval of 0 skips the wait. With 10 days and a survey taken on 1 March at noon, offers
    // resume on 11 March at noon exactly. An invalid lastTime sorts before valid times and so
    // never blocks.
    if (surveyIntervalDays != 0 && lastTime.addDays(surveyIntervalDays) > Clock::current()->now())
        return false;
    // An empty target suits everyone, while one that fails to parse refuses the survey.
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

void SurveySelector::complete(const SurveyInfo &survey, const QDateTime &time, SettingsFile &product,
                              SettingsFile &global)
{
    completed.push_back(survey.uuid().toString(QUuid::WithBraces));
    lastTime = time;
    product.setLaterTime(Settings::Key::lastSurvey, lastTime);
    // Surveys another process of the product completed since it loaded stay completed.
    product.modify(Settings::Key::completedSurveys, [completed = completed](const QVariant &stored) {
        QStringList merged;
        for (const QString &uuid : stored.toStringList()) {
            if (!completed.contains(uuid))
                merged.push_back(uuid);
        }
        return QVariant(merged + completed);
    });
    global.setLaterTime(Settings::Key::lastSurvey, lastTime);
}

void SurveySelector::load(const QSettings &product, const QSettings &global, const QDateTime &now)
{
    const QString prefix = Settings::group + QLatin1Char('/');
    const QString lastKey = prefix + Settings::Key::lastSurvey;
    completed = product.value(prefix + Settings::Key::completedSurveys).toStringList();
    lastTime = Settings::laterOf(Settings::clampedToNow(Settings::readDateTime(product, lastKey), now),
                                 Settings::readDateTime(global, lastKey));
}
