// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_WIDGETTEST_H
#define MIRELO_TESTS_WIDGETTEST_H

// Helpers for the widgets tests: modal dialogs handled while they run, audit-log files,
// and the settings a provider keeps for its product.

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace MireloTest {

/*! Runs \a handler on the first modal widget that shows up after the call, from the
 *  event loop of that widget's exec(). Check handled() afterwards: a modal widget that
 *  never came leaves it false.
 */
class ModalHandler
{
public:
    explicit ModalHandler(std::function<void(QWidget *)> handler)
        : handler(std::move(handler))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer.stop();
            seen = modal;
            wasHandled = true;
            this->handler(modal);
        });
        timer.start(10);
    }

    bool handled() const { return wasHandled; }
    //! The modal widget handled, while it exists.
    QWidget *widget() const { return seen; }

private:
    std::function<void(QWidget *)> handler;
    QTimer timer;
    QPointer<QWidget> seen;
    bool wasHandled = false;
};

//! The directory the provider writes its audit log to.
inline QString auditLogDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1String("/vantora/audit/");
}

//! Writes an audit-log file for the submission at \a time holding \a json.
inline void writeAuditLog(const QDateTime &time, const QByteArray &json)
{
    QDir().mkpath(auditLogDirectory());
    QFile file(auditLogDirectory() + time.toString(QStringLiteral("yyyyMMdd-hhmmss")) + QLatin1String(".log"));
    QVERIFY2(file.open(QFile::WriteOnly), qPrintable(file.errorString()));
    file.write(json);
}

inline int auditLogFileCount()
{
    return int(QDir(auditLogDirectory()).entryList({QStringLiteral("*.log")}, QDir::Files).size());
}

//! A value of group "Mirelo" in the settings the provider keeps for \a productId.
inline QVariant productSetting(const QString &productId, const QString &key)
{
    QSettings settings(QCoreApplication::organizationDomain(), QLatin1String("Mirelo.") + productId);
    return settings.value(QLatin1String("Mirelo/") + key);
}

} // namespace MireloTest

#endif
