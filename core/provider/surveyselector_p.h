// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SURVEYSELECTOR_P_H
#define MIRELOCORE_SURVEYSELECTOR_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

namespace Vantora {

class SurveyInfo;
class SurveyTargetExpressionDataProvider;

/*! Which survey offer may be shown: one not taken yet, after the survey interval, whose
 *  target holds for the current source values.
 */
class MIRELOCORE_AUTOTEST_EXPORT SurveySelector
{
public:
    //! Whether \a survey may be offered now, with the interval \a surveyIntervalDays and
    //! the target read from \a values.
    bool accepts(const SurveyInfo &survey, int surveyIntervalDays, SurveyTargetExpressionDataProvider &values) const;
    //! Records that \a survey was taken at \a time.
    void complete(const SurveyInfo &survey, const QDateTime &time);

    //! The identities of the surveys taken, in braces.
    QStringList completedSurveys;
    //! When the last survey was taken, here or in another application.
    QDateTime lastSurveyTime;
};

} // namespace Vantora

#endif
