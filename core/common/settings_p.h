// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SETTINGS_P_H
#define MIRELOCORE_SETTINGS_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QSettings>
#include <QtCore/QString>

#include <memory>

namespace Vantora {

/*! Opening the two settings stores and reading their values tolerantly: a value that is
 *  absent or cannot be converted reads as the given default.
 */
namespace Settings {

inline const QString group = QStringLiteral("Mirelo");

//! Keys of group "Mirelo".
namespace Key {
inline const QString lastSubmission = QStringLiteral("LastSubmission");
inline const QString telemetryMode = QStringLiteral("StatisticsCollectionMode");
inline const QString surveyInterval = QStringLiteral("SurveyInterval");
inline const QString lastSurvey = QStringLiteral("LastSurvey");
inline const QString completedSurveys = QStringLiteral("CompletedSurveys");
inline const QString startCount = QStringLiteral("ApplicationStartCount");
inline const QString usageTime = QStringLiteral("ApplicationTime");
inline const QString lastEncouragement = QStringLiteral("LastEncouragement");
inline const QString enabled = QStringLiteral("Enabled");
} // namespace Key

//! The store of one product: organization of the application, application "Mirelo." + \a productId.
MIRELOCORE_AUTOTEST_EXPORT std::unique_ptr<QSettings> product(const QString &productId);
//! The store shared by every application using the library.
MIRELOCORE_AUTOTEST_EXPORT std::unique_ptr<QSettings> global();

MIRELOCORE_AUTOTEST_EXPORT int readInt(const QSettings &settings, const QString &key, int defaultValue);
MIRELOCORE_AUTOTEST_EXPORT bool readBool(const QSettings &settings, const QString &key, bool defaultValue);
//! An invalid date-time when absent or not a date-time.
MIRELOCORE_AUTOTEST_EXPORT QDateTime readDateTime(const QSettings &settings, const QString &key);

//! Opens \a settings, writes one value into group "Mirelo" and closes it again.
MIRELOCORE_AUTOTEST_EXPORT void writeValue(std::unique_ptr<QSettings> settings, const QString &key,
                                           const QVariant &value);

} // namespace Settings
} // namespace Vantora

#endif
