// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOTARGETING_SOURCEVALUECACHE_H
#define MIRELOTARGETING_SOURCEVALUECACHE_H

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariant>

namespace Vantora {

class SurveyTargetExpressionDataProvider;

/*! The values of the data sources that one evaluation reads. Each source is asked once,
 *  and its value is taken as a map or as a list once, however often a target names it.
 *  The few sources of a usual target are found by comparing their ids; past a handful
 *  they are indexed, so that a target naming thousands of sources costs time linear in
 *  its length.
 */
class SourceValueCache
{
public:
    //! One source's value and the forms it has been taken in so far.
    class Value
    {
    public:
        Value() = default;
        explicit Value(const QVariant &value);

        //! QVariant::toMap() of the value: empty unless it holds a map.
        const QVariantMap &map();
        //! QVariant::toList() of the value: empty unless it holds something list-like.
        const QVariantList &list();
        //! Whether the value can be taken as a list, as QVariant::canConvert() decides.
        bool convertsToList();

    private:
        enum Form : quint8 {
            MapMade = 1,
            ListMade = 2,
            ListDecided = 4,
            ConvertsToList = 8
        };

        QVariant m_value;
        QVariantMap m_map;
        QVariantList m_list;
        quint8 m_forms = 0;
    };

    //! \a provider is not owned.
    explicit SourceValueCache(SurveyTargetExpressionDataProvider *provider);

    //! The value of the source \a sourceId; invalid for an unknown source. Valid until the next call.
    Value &value(const QString &sourceId);

private:
    static constexpr qsizetype searchedEntries = 8;

    struct Entry
    {
        QString sourceId;
        Value value;
    };

    SurveyTargetExpressionDataProvider *m_provider;
    QVarLengthArray<Entry, 4> m_entries;
    //! Position in m_entries by source id, once there are more than searchedEntries.
    QHash<QString, qsizetype> m_index;
};

} // namespace Vantora

#endif
