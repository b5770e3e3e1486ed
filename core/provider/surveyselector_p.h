// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SURVEYSELECTOR_P_H
#define MIRELOCORE_SURVEYSELECTOR_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

class QSettings;

namespace Vantora {

class SettingsFile;
class SurveyInfo;
class SurveyTargetExpressionDataProvider;

/*! Which survey offer may be shown: one not taken yet, after the survey interval, whose
 *  target holds for the current source values. Keeps the surveys taken and when the last
 *  one was, which it loads and stores itself (keys "CompletedSurveys" and "LastSurvey",
 *  the global store's "LastSurvey" counting when it is later).
 */
class MIRELOCORE_AUTOTEST_EXPORT SurveySelector
{
public:
    //! Whether \a survey may be offered now, with the interval \a surveyIntervalDays and
    //! the target read from \a values.
    bool accepts(const SurveyInfo &survey, int surveyIntervalDays, SurveyTargetExpressionDataProvider &values) const;
    //! Records that \a survey was taken at \a time, in both stores.
    void complete(const SurveyInfo &survey, const QDateTime &time, SettingsFile &product, SettingsFile &global);

    //! Reads the surveys taken from \a product and \a global (their group "Mirelo"); a time
    //! later than \a now reads as now.
    void load(const QSettings &product, const QSettings &global, const QDateTime &now);

    //! The identities of the surveys taken, in braces.
    QStringList completedSurveys() const { return completed; }
    //! When the last survey was taken, here or in another application.
    QDateTime lastSurveyTime() const { return lastTime; }

private:
    QStringList completed;
    QDateTime lastTime;
};

} // namespace Vantora

#endif
