// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpdate_p.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

using namespace Vantora;

namespace {

QLatin1String months()
{
    return QLatin1String("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec");
}

int month(const QString &name)
{
    return int(months().indexOf(name)) / 4 + 1;
}

//! The date of \a day, \a monthName and \a year at \a hours:\a minutes:\a seconds UTC.
QDateTime utc(const QString &day, const QString &monthName, int year, const QString &hours, const QString &minutes,
              const QString &seconds)
{
    const QDate date(year, month(monthName), day.trimmed().toInt());
    const QTime clock(hours.toInt(), minutes.toInt(), seconds.toInt());
    if (!date.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(date, clock, QTimeZone::utc());
}

} // namespace

QDateTime Vantora::parseHttpDate(const QByteArray &text, const QDateTime &now)
{
    static const QString days = QStringLiteral("Mon|Tue|Wed|Thu|Fri|Sat|Sun");
    static const QString longDays = QStringLiteral("Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday");
    static const QString clock = QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)");
    // Names are case-sensitive in all three forms.
    static const QRegularExpression fixdate(
        QStringLiteral("^(?:%1), (\\d\\d) (%2) (\\d{4}) %3 GMT$").arg(days, months(), clock));
    static const QRegularExpression rfc850(
        QStringLiteral("^(?:%1), (\\d\\d)-(%2)-(\\d\\d) %3 GMT$").arg(longDays, months(), clock));
    static const QRegularExpression asctime(
        QStringLiteral("^(?:%1) (%2) ([ \\d]\\d) %3 (\\d{4})$").arg(days, months(), clock));

    const QString date = QString::fromLatin1(text);
    QRegularExpressionMatch match = fixdate.match(date);
    if (match.hasMatch())
        return utc(match.captured(1), match.captured(2), match.captured(3).toInt(), match.captured(4),
                   match.captured(5), match.captured(6));
    match = rfc850.match(date);
    if (match.hasMatch()) {
        const int thisYear = now.toUTC().date().year();
        int year = thisYear - thisYear % 100 + match.captured(3).toInt();
        if (year > thisYear + 50)
            year -= 100;
        return utc(match.captured(1), match.captured(2), year, match.captured(4), match.captured(5), match.captured(6));
    }
    match = asctime.match(date);
    if (match.hasMatch())
        return utc(match.captured(2), match.captured(1), match.captured(6).toInt(), match.captured(3),
                   match.captured(4), match.captured(5));
    // Other Internet Message Format dates, such as a numeric zone; Qt's reader takes no "GMT".
    QString imf = date;
    if (imf.endsWith(QLatin1String(" GMT")))
        imf.replace(imf.size() - 3, 3, QStringLiteral("+0000"));
    return QDateTime::fromString(imf, Qt::RFC2822Date);
}
