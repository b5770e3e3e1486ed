// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_FUZZ_FUZZSOURCEVALUES_H
#define MIRELO_FUZZ_FUZZSOURCEVALUES_H

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace MireloFuzz {

//! Data-source values by id, one of every shape target evaluation tells apart.
inline QHash<QString, QVariant> sourceValues()
{
    // Shared by three values below, so that the same map is reached as an element of the list "l"
    // and as a map nested under "m" and "h".
    const QVariantMap entry{{QStringLiteral("x"), 1}, {QStringLiteral("size"), 2}};
    // An id that is not in this hash reads through QHash::value() as an invalid QVariant, just
    // like the stored "v". In "m", the cast to qint64 must come before the shift: 1 << 40 is
    // 1099511627776, too large for a 32-bit int. The list "l" mixes two maps that have different
    // keys with a plain 3.
    return {
        {QStringLiteral("m"), QVariantMap{{QStringLiteral("a"), 5},
                                          {QStringLiteral("d"), 1.5},
                                          {QStringLiteral("s"), QStringLiteral("text")},
                                          {QStringLiteral("b"), true},
                                          {QStringLiteral("n"), qint64(1) << 40},
                                          {QStringLiteral("l"), QVariantList{1, 2}},
                                          {QStringLiteral("m"), entry},
                                          {QStringLiteral("i"), QVariant()}}},
        {QStringLiteral("l"), QVariantList{entry, QVariantMap{{QStringLiteral("y"), QStringLiteral("z")}}, 3}},
        {QStringLiteral("s"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("h"), QVariantHash{{QStringLiteral("a"), 3}, {QStringLiteral("m"), entry}}},
        {QStringLiteral("i"), 7},
        {QStringLiteral("v"), QVariant()},
    };
}

} // namespace MireloFuzz

#endif
