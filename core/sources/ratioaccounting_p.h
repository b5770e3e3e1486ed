// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_RATIOACCOUNTING_P_H
#define MIRELOCORE_RATIOACCOUNTING_P_H

#include "abstractdatasource_p.h"
#include "common/clock_p.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QSettings;

namespace Vantora {

/*! The private part that the ratio sources derive from: how the running time is shared
 *  among the values of something sampled now and then. The whole seconds between two
 *  samples go to the value current at the first of them. Counts since the last store are
 *  pending; counts already in the settings are stored. The settings hold one int per
 *  value text in the source's group. A source says only how it samples its value.
 */
class RatioAccounting : public AbstractDataSourcePrivate
{
public:
    //! Credits the time since the last sample to the current value and samples anew.
    void recordValueChange() { record(sampledValue()); }
    //! Credits the time since the last sample to the current value and makes \a value current.
    void record(QString value);
    //! Starts timing the current value afresh, crediting nothing.
    void restartClock();

    //! Per value text {"property": its share of all seconds}, up to now; empty while less than a second was counted.
    QVariant data();
    void load(QSettings *settings);
    //! Adds the counts up to now to what the settings hold.
    void store(QSettings *settings);
    //! Forgets all counts and clears the whole settings group; the current value keeps its clock.
    void reset(QSettings *settings);

    QString description;

protected:
    //! The text of the value current now; empty for none, whose time is not counted.
    virtual QString sampledValue() = 0;

private:
    QVariantMap shares() const;

    QString currentValue;
    //! Milliseconds on the sampling clock at the last sample, -1 before the clock started.
    qint64 lastSampleMSecs = -1;
    QHash<QString, int> pendingSeconds;
    QHash<QString, int> storedSeconds;
};

} // namespace Vantora

#endif
