#ifndef MIRELOCORE_STARTCOUNTSOURCE_H
#define MIRELOCORE_STARTCOUNTSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

class ProviderPrivate;
class StartCountSourcePrivate;

class MIRELOCORE_EXPORT StartCountSource : public AbstractDataSource
{
public:
    StartCountSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;

    //! Binds the source to the counters of a provider; called by Provider::addDataSource.
    void setProvider(ProviderPrivate *p);

private:
    Q_DECLARE_PRIVATE(StartCountSource)
};

} // namespace Vantora

#endif
