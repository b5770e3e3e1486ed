// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_PROVIDERTEST_H
#define MIRELO_TESTS_PROVIDERTEST_H

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <limits>

namespace Vantora {
class LongTimer;
class Provider;
} // namespace Vantora

namespace MireloTest {

//! The product identifier a provider derives from the application identity set by startFresh().
inline const QString testProductId = QStringLiteral("org.example.app");

//! Wipes all settings and data, and gives the application the identity behind testProductId.
void startFresh();

//! Hands \a provider's writes to its storage thread without waiting for the event loop,
//! and waits until they are on disk.
void settle(Vantora::Provider *provider);
//! Values of group "Mirelo" in the product settings (of testProductId unless named).
QVariant productValue(const QString &key, const QString &product = testProductId);
void setProductValue(const QString &key, const QVariant &value, const QString &product = testProductId);
//! Values of group "Mirelo" in the global settings.
QVariant globalValue(const QString &key);
void setGlobalValue(const QString &key, const QVariant &value);

//! Puts a file where the audit-log directory's parent belongs, so the directory cannot be
//! created (permissions would not stop a test running as root). Returns false on failure.
bool blockAuditLogDirectory();

inline constexpr qint64 noTimer = std::numeric_limits<qint64>::min();
//! The delay a timer was started with, or noTimer when it is not running.
qint64 scheduledDelay(const Vantora::LongTimer *timer);

} // namespace MireloTest

#endif
