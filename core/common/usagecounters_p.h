// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_USAGECOUNTERS_P_H
#define MIRELOCORE_USAGECOUNTERS_P_H

namespace Vantora {

class AbstractDataSource;

/*! The provider's application counters as the start-count and usage-time sources read
 *  them; handed to those sources when they are added to a provider.
 */
class UsageCounters
{
public:
    virtual int startCount() const = 0;
    //! The stored usage time plus this run's, in whole seconds.
    virtual int currentApplicationTime() const = 0;

protected:
    ~UsageCounters() = default;
};

//! Hands \a counters to \a source if it is one of the sources that report them; defined
//! with the sources, whose private classes keep them.
void handUsageCounters(AbstractDataSource *source, const UsageCounters *counters);

} // namespace Vantora

#endif
