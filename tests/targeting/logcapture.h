// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_LOGCAPTURE_H
#define MIRELO_TESTS_LOGCAPTURE_H

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QStringList>

namespace MireloTest {

/*! Collects what the library logs, debug messages included, while it lives: one line per
 *  message, "debug: " or "warning: " and the text. Messages of other categories go on to
 *  the handler installed before. Messages may come from any thread.
 */
class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo.debug=true"));
        instance = this;
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        instance = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    QStringList lines() const
    {
        const QMutexLocker locker(&mutex);
        return captured;
    }

    qsizetype count(const QString &line) const
    {
        const QMutexLocker locker(&mutex);
        return captured.count(line);
    }

private:
    Q_DISABLE_COPY(LogCapture)

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (qstrcmp(context.category, "org.nordra.Mirelo") != 0) {
            instance->previous(type, context, text);
            return;
        }
        const QMutexLocker locker(&instance->mutex);
        instance->captured.append((type == QtDebugMsg ? QStringLiteral("debug: ") : QStringLiteral("warning: "))
                                  + text);
    }

    static inline LogCapture *instance = nullptr;
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QStringList captured;
};

} // namespace MireloTest

#endif
