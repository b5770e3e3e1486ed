#ifndef MIRELOCORE_RATIOACCOUNTING_P_H
#define MIRELOCORE_RATIOACCOUNTING_P_H

#include "common/clock_p.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QSettings;

namespace Vantora {

/*! How the running time is shared among the values of something sampled now and then:
 *  the whole seconds between two samples go to the value current at the first of them.
 *  Counts since the last store are pending; counts already in the settings are stored.
 *  The settings hold one int per value text in the source's group.
 */
class RatioAccounting
{
public:
    //! Credits the time since the last sample to the current value and makes \a value current.
    void record(const QString &value);
    //! Per value text {"property": its share of all seconds}; empty while less than a second was counted.
    QVariantMap shares() const;

    void load(QSettings *settings);
    //! Adds the pending counts to what the settings hold.
    void store(QSettings *settings);
    //! Forgets all counts and clears the whole settings group; the current value keeps its clock.
    void reset(QSettings *settings);

    //! An empty text means no value: time spent in it is not counted.
    QString currentValue;
    ElapsedTimer sinceLastChange;
    QHash<QString, int> pendingSeconds;
    QHash<QString, int> storedSeconds;
};

} // namespace Vantora

#endif
