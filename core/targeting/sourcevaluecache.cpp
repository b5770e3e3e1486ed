// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "sourcevaluecache.h"

#include "surveytargetexpressiondataprovider.h"

using namespace Vantora;

// Caches each source's value on the first request, and its map and list forms on first use.
// Lookups scan the entries while the index is empty and go through the index once it is filled.
SourceValueCache::Value::Value(const QVariant &value)
    : m_value(value)
{}

const QVariantMap &SourceValueCache::Value::map()
{
    if (!(m_forms & MapMade)) {
        m_map = m_value.toMap();
        m_forms |= MapMade;
    }
    return m_map;
}

const QVariantList &SourceValueCache::Value::list()
{
    if (!(m_forms & ListMade)) {
        m_list = m_value.toList();
        m_forms |= ListMade;
    }
    return m_list;
}

bool SourceValueCache::Value::convertsToList()
{
    // ListDecided is stored apart from the answer, so a negative answer is remembered too.
    if (!(m_forms & ListDecided))
        m_forms |= ListDecided | (m_value.canConvert<QVariantList>() ? ConvertsToList : 0);
    return m_forms & ConvertsToList;
}

SourceValueCache::SourceValueCache(SurveyTargetExpressionDataProvider *provider)
    : m_provider(provider)
{}

SourceValueCache::Value &SourceValueCache::value(const QString &sourceId)
{
    if (m_index.isEmpty()) {
        for (Entry &entry : m_entries) {
            if (entry.sourceId == sourceId)
                return entry.value;
        }
    } else if (const auto found = m_index.constFind(sourceId); found != m_index.constEnd()) {
        return m_entries[*found].value;
    }

    // An unknown source's invalid value is cached as well. Appending may move the entries, which
    // ends references handed out earlier.
    m_entries.append(Entry{sourceId, Value(m_provider->sourceValue(sourceId))});
    if (m_entries.size() > searchedEntries) {
        // The ninth entry indexes all nine; from the tenth on, only the new position is added.
        if (m_index.isEmpty()) {
            for (qsizetype i = 0; i < m_entries.size(); ++i)
                m_index.insert(m_entries.at(i).sourceId, i);
        } else {
            m_index.insert(sourceId, m_entries.size() - 1);
        }
    }
    return m_entries.last().value;
}
