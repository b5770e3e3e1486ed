#ifndef MIRELOCORE_ABSTRACTDATASOURCE_P_H
#define MIRELOCORE_ABSTRACTDATASOURCE_P_H

#include <MireloCore/provider.h>

#include <QtCore/QString>

namespace Vantora {

class AbstractDataSourcePrivate
{
public:
    virtual ~AbstractDataSourcePrivate();

    QString id;
    Provider::TelemetryMode mode = Provider::DetailedUsageStatistics;
    bool active = true;
};

} // namespace Vantora

#endif
