// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "stats.h"

#include "store/store.h"

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace mirelo::server;

std::string mirelo::server::productStats(Store &store, const std::string &product, const std::string &source)
{
    // One call fetches all the figures; the rest only turns them into JSON.
    const ProductCounts counts = store.productCounts(product, source);

    QJsonArray perDay;
    for (const auto &[day, reports] : counts.reportsPerDay) {
        // The store counts days from 1970-01-01, so day 31 becomes "1970-02-01". A day missing
        // from the counts gets no entry here.
        const QString date = QDate(1970, 1, 1).addDays(day).toString(Qt::ISODate);
        perDay.append(QJsonObject{{QStringLiteral("day"), date}, {QStringLiteral("count"), qint64(reports)}});
    }
    QJsonArray carried;
    // An array of name and count pairs keeps the order in which the store returned them; a
    // QJsonObject keyed by name would sort them.
    for (const auto &[name, reports] : counts.sources)
        carried.append(QJsonObject{{QStringLiteral("source"), QString::fromStdString(name)},
                                   {QStringLiteral("reports"), qint64(reports)}});
    QJsonArray distribution;
    for (const auto &[value, reports] : counts.values)
        distribution.append(QJsonObject{{QStringLiteral("value"), QString::fromStdString(value)},
                                        {QStringLiteral("count"), qint64(reports)}});

    // The "other" counts stand beside the arrays and not in them, so they cannot be confused with
    // a source or value that is itself called "other".
    const QJsonObject stats{
        {QStringLiteral("product"), QString::fromStdString(product)},
        {QStringLiteral("reportsPerDay"), perDay},
        {QStringLiteral("sources"), carried},
        {QStringLiteral("otherSources"), qint64(counts.reportsWithOtherSources)},
        {QStringLiteral("distribution"), QJsonObject{{QStringLiteral("source"), QString::fromStdString(source)},
                                                     {QStringLiteral("values"), distribution},
                                                     {QStringLiteral("otherValues"), qint64(counts.otherValues)}}},
    };
    // QJsonObject writes its keys sorted, so the order of the entries above does not show in the
    // output.
    return QJsonDocument(stats).toJson(QJsonDocument::Compact).toStdString();
}
