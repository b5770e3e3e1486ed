#include "testenvironment.h"

#include <MireloCore/provider.h>

class tst_ProviderSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshInstallation()
    {
        Vantora::Provider provider;
        QCOMPARE(provider.telemetryMode(), Vantora::Provider::NoTelemetry);
    }
};

MIRELO_TEST_MAIN(tst_ProviderSettings)
#include "tst_providersettings.moc"
