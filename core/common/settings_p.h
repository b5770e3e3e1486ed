// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SETTINGS_P_H
#define MIRELOCORE_SETTINGS_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QSettings>
#include <QtCore/QString>

#include <functional>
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

//! Makes a QSettings object for one store.
using Opener = std::function<std::unique_ptr<QSettings>()>;

/*! Opens the store of one product, with the application's organization as it is now, so
 *  that it may be called on another thread or after the application object is gone.
 */
MIRELOCORE_AUTOTEST_EXPORT Opener productOpener(const QString &productId);
//! The store of one product: organization of the application, application "Mirelo." + \a productId.
MIRELOCORE_AUTOTEST_EXPORT std::unique_ptr<QSettings> product(const QString &productId);
//! The store shared by every application using the library.
MIRELOCORE_AUTOTEST_EXPORT std::unique_ptr<QSettings> global();

MIRELOCORE_AUTOTEST_EXPORT int readInt(const QSettings &settings, const QString &key, int defaultValue);
MIRELOCORE_AUTOTEST_EXPORT bool readBool(const QSettings &settings, const QString &key, bool defaultValue);
//! "true", "false", "1" or "0" in any case and with spaces around, or a bool.
MIRELOCORE_AUTOTEST_EXPORT bool toBool(const QVariant &value, bool defaultValue);
//! An invalid date-time when absent or not a date-time.
MIRELOCORE_AUTOTEST_EXPORT QDateTime readDateTime(const QSettings &settings, const QString &key);

//! \a time, or \a now when \a time is later; an invalid time stays invalid.
MIRELOCORE_AUTOTEST_EXPORT QDateTime clampedToNow(const QDateTime &time, const QDateTime &now);
//! The later of a store's own time and the global store's: the global one when it is later
//! or equal. An invalid time is earlier than every valid one and equal to another invalid one.
MIRELOCORE_AUTOTEST_EXPORT QDateTime laterOf(const QDateTime &own, const QDateTime &global);

} // namespace Settings
} // namespace Vantora

#endif
