// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Constructing and showing the feedback settings dialog with a provider of 12 sources, and
// one telemetry-slider step with the raw report shown, against constructing and showing a
// plain QDialog holding as many plain widgets, measured in the same run. The slider step
// is what a user feels: it must stay within one frame (16 ms).

#include "benchtiming.h"
#include "fixedsource.h"
#include "testenvironment.h"

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/compilerinfosource.h>
#include <MireloCore/cpuinfosource.h>
#include <MireloCore/localeinfosource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/qpainfosource.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>
#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/styleinfosource.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

using namespace Vantora;

namespace {

constexpr int runs = 41;
constexpr double frameMicroseconds = 16000;

double medianMicroseconds(const std::function<void()> &work)
{
    return MireloBench::medianNanoseconds(runs, work) / 1000;
}

void addSources(Provider &provider)
{
    provider.addDataSource(new ApplicationVersionSource);
    provider.addDataSource(new CompilerInfoSource);
    provider.addDataSource(new CpuInfoSource);
    provider.addDataSource(new LocaleInfoSource);
    provider.addDataSource(new PlatformInfoSource);
    provider.addDataSource(new QPAInfoSource);
    provider.addDataSource(new QtVersionSource);
    provider.addDataSource(new ScreenInfoSource);
    provider.addDataSource(new StartCountSource);
    provider.addDataSource(new UsageTimeSource);
    provider.addDataSource(new StyleInfoSource);
    // An application's own source with a sizeable value: a list of 50 entries.
    QVariantList entries;
    for (int i = 0; i < 50; ++i)
        entries.push_back(
            QVariantMap{{QStringLiteral("feature"), QStringLiteral("action%1").arg(i)}, {QStringLiteral("uses"), i}});
    provider.addDataSource(
        new MireloTest::FixedSource(QStringLiteral("features"), Provider::DetailedUsageStatistics, entries));
}

int widgetCount()
{
    FeedbackConfigDialog dialog;
    return int(dialog.findChildren<QWidget *>().size());
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("bench"));
    app.setApplicationVersion(QStringLiteral("1.2.3"));

    Provider provider;
    addSources(provider);
    provider.setTelemetryMode(Provider::DetailedUsageStatistics);
    const int widgets = widgetCount();

    const double plain = medianMicroseconds([widgets] {
        QDialog dialog;
        auto layout = new QVBoxLayout(&dialog);
        for (int i = 0; i < widgets; ++i)
            layout->addWidget(new QLabel(QStringLiteral("Label %1").arg(i)));
        dialog.show();
        QApplication::processEvents();
    });

    const double construct = medianMicroseconds([&provider] {
        FeedbackConfigDialog dialog;
        dialog.setFeedbackProvider(&provider);
        dialog.show();
        QApplication::processEvents();
    });

    FeedbackConfigDialog dialog;
    dialog.setFeedbackProvider(&provider);
    dialog.show();
    QApplication::processEvents();
    dialog.findChild<QPushButton *>(QStringLiteral("rawTelemetryButton"))->setChecked(true);
    auto slider = dialog.findChild<QSlider *>(QStringLiteral("telemetrySlider"));
    const double step = medianMicroseconds([slider] {
        slider->setValue(slider->value() == slider->maximum() ? slider->maximum() - 1 : slider->maximum());
        QApplication::processEvents();
    });

    std::printf("plain QDialog with %d widgets, construct and show: %10.1f us\n", widgets, plain);
    std::printf("FeedbackConfigDialog, 12 sources, construct and show: %10.1f us  (%.2fx)\n", construct,
                construct / plain);
    std::printf("telemetry slider step, raw data shown:                %10.1f us  (%.2fx)\n", step, step / plain);
    const bool withinFrame = step < frameMicroseconds;
    std::printf("slider step within one frame (16 ms): %s\n", withinFrame ? "yes" : "NO");
    return withinFrame ? 0 : 1;
}
