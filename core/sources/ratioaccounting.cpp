// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "ratioaccounting_p.h"

#include "common/clock_p.h"
#include "common/settings_p.h"

#include <QtCore/QSettings>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Vantora;

namespace {

/* A text with a slash used as a key would land in a subgroup and never be read back, so
 * such texts are kept in a group of their own, with "%" and "/" percent-encoded. Groups
 * and keys do not share names, so no plain text can collide with it. */
const auto slashedTextsGroup = QStringLiteral("valueTextsWithSlash");
const QChar slash = QLatin1Char('/');

QString settingsKey(const QString &text)
{
    if (!text.contains(slash))
        return text;
    QString encoded = text;
    encoded.replace(QLatin1Char('%'), QLatin1String("%25")).replace(slash, QLatin1String("%2F"));
    return slashedTextsGroup + slash + encoded;
}

QString textOfSlashedKey(const QString &key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toUtf8()));
}

int readCount(const QSettings &settings, const QString &key)
{
    return std::max(Settings::readInt(settings, key, 0), 0);
}

// Whole seconds need no fine clock.
qint64 sampleMSecs()
{
    return Clock::current()->coarseMonotonicMSecs();
}

} // namespace

void RatioAccounting::record(QString value)
{
    const qint64 now = sampleMSecs();
    const qint64 elapsed = now - lastSampleMSecs;
    lastSampleMSecs = now;
    // A second or less counts for nothing, and so does the fraction of a longer interval.
    if (!currentValue.isEmpty() && elapsed > 1000)
        pendingSeconds[currentValue] += int(elapsed / 1000);
    currentValue = std::move(value);
}

void RatioAccounting::restartClock()
{
    lastSampleMSecs = sampleMSecs();
}

QVariant RatioAccounting::data()
{
    recordValueChange();
    return shares();
}

QVariantMap RatioAccounting::shares() const
{
    qint64 total = 0;
    for (auto it = pendingSeconds.cbegin(); it != pendingSeconds.cend(); ++it)
        total += it.value() + storedSeconds.value(it.key());
    if (total < 1)
        return QVariantMap();

    QVariantMap result;
    for (auto it = pendingSeconds.cbegin(); it != pendingSeconds.cend(); ++it) {
        const qint64 seconds = it.value() + storedSeconds.value(it.key());
        result.insert(it.key(), QVariantMap{{QStringLiteral("property"), double(seconds) / double(total)}});
    }
    return result;
}

void RatioAccounting::load(QSettings *settings)
{
    const auto take = [this](const QString &text, int seconds) {
        storedSeconds.insert(text, seconds);
        if (!pendingSeconds.contains(text))
            pendingSeconds.insert(text, 0);
    };

    const QStringList keys = settings->childKeys();
    for (const QString &key : keys)
        take(key, readCount(*settings, key));

    settings->beginGroup(slashedTextsGroup);
    const QStringList slashedKeys = settings->childKeys();
    for (const QString &key : slashedKeys)
        take(textOfSlashedKey(key), readCount(*settings, key));
    settings->endGroup();
}

void RatioAccounting::store(QSettings *settings)
{
    recordValueChange();
    for (auto it = pendingSeconds.begin(); it != pendingSeconds.end(); ++it) {
        if (it.value() == 0)
            continue;
        // Re-read rather than trust storedSeconds: the settings must end up with stored + pending.
        const QString key = settingsKey(it.key());
        const qint64 sum = qint64(readCount(*settings, key)) + it.value();
        const int seconds = int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
        settings->setValue(key, seconds);
        it.value() = 0;
        storedSeconds.insert(it.key(), seconds);
    }
}

void RatioAccounting::reset(QSettings *settings)
{
    storedSeconds.clear();
    pendingSeconds.clear();
    settings->remove(QString());
}
