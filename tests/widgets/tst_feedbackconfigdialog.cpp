// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fixedsource.h"
#include "testenvironment.h"
#include "widgettest.h"

#include <MireloCore/provider.h>
#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/feedbackconfigwidget.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

using namespace MireloTest;
using Vantora::FeedbackConfigDialog;
using Vantora::FeedbackConfigWidget;
using Vantora::Provider;

namespace {

// Tests the feedback dialog against a real provider: which of its two buttons is shown, what
// closing it applies, and what happens without a provider. This helper adds one source for each of
// the four sending modes, which gives the telemetry slider all its positions, 0 for none up to 4
// for the most detailed. Tests look up the sliders and buttons by object name, move the sliders,
// close the dialog in one way or another and read the settings back from the provider. The
// provider is created before the dialog and, but for one test, outlives it.
std::unique_ptr<Provider> providerWithAllModes()
{
    auto provider = std::make_unique<Provider>();
    provider->addDataSource(new FixedSource(QStringLiteral("basic"), Provider::BasicSystemInformation, valueMap(1)));
    provider->addDataSource(new FixedSource(QStringLiteral("usage"), Provider::BasicUsageStatistics, valueMap(2)));
    provider->addDataSource(
        new FixedSource(QStringLiteral("system"), Provider::DetailedSystemInformation, valueMap(3)));
    provider->addDataSource(new FixedSource(QStringLiteral("detail"), Provider::DetailedUsageStatistics, valueMap(4)));
    return provider;
}

// Works on the standard button's role, not its text, as the dialog replaces the texts with its
// own.
QPushButton *button(const QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
}

QSlider *slider(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QSlider *>(QLatin1String(name));
}

} // namespace

class tst_FeedbackConfigDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Settings stored by one test would otherwise be there for the next test's provider.
    void init() { TestEnvironment::clearStorage(); }

    void form()
    {
        FeedbackConfigDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("Vantora__FeedbackConfigDialog"));
        QCOMPARE(dialog.size(), QSize(584, 536));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Feedback Settings"));
        auto configWidget = dialog.findChild<FeedbackConfigWidget *>(QStringLiteral("configWidget"));
        QVERIFY(configWidget);
        // With no provider there is nothing to configure, so the settings are disabled, though the
        // buttons still work.
        QVERIFY(!configWidget->isEnabled());
        auto buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->orientation(), Qt::Horizontal);
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Close);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("Contribute!"));
        QCOMPARE(button(dialog, QDialogButtonBox::Close)->text(), QStringLiteral("No, I do not want to contribute."));

        // Until there is a provider both are offered.
        dialog.show();
        // isVisible() is true only once the dialog itself is shown, which is why this part follows
        // show().
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isVisible());
        QVERIFY(button(dialog, QDialogButtonBox::Close)->isVisible());
    }

    void pressingTheShownButtonApplies_data()
    {
        QTest::addColumn<int>("telemetryIndex");
        QTest::addColumn<int>("surveyIndex");
        QTest::addColumn<bool>("contributes");
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<int>("interval");
        // Telemetry positions 0, 2 and 4 stand for NoTelemetry, BasicUsageStatistics and
        // DetailedUsageStatistics. Survey positions 0, 1 and 2 stand for the intervals -1 (none),
        // 90 days and 0 (no minimum). A choice counts as contributing if either slider is above 0.
        QTest::addRow("nothing at all") << 0 << 0 << false << Provider::NoTelemetry << -1;
        QTest::addRow("surveys only, quarterly") << 0 << 1 << true << Provider::NoTelemetry << 90;
        QTest::addRow("surveys only, always") << 0 << 2 << true << Provider::NoTelemetry << 0;
        QTest::addRow("telemetry only") << 2 << 0 << true << Provider::BasicUsageStatistics << -1;
        QTest::addRow("everything") << 4 << 2 << true << Provider::DetailedUsageStatistics << 0;
    }

    void pressingTheShownButtonApplies()
    {
        QFETCH(int, telemetryIndex);
        QFETCH(int, surveyIndex);
        QFETCH(bool, contributes);
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(int, interval);
        auto provider = providerWithAllModes();
        // Start elsewhere, so every row moves both sliders.
        provider->setTelemetryMode(Provider::DetailedSystemInformation);
        // The starting interval must differ from the row's target: for position 1 (90 days) it is
        // 0, which is position 2, and for the others it is 90. Telemetry starts at position 3,
        // which no row uses. A slider already at its target would emit no valueChanged().
        provider->setSurveyInterval(surveyIndex == 1 ? 0 : 90);

        FeedbackConfigDialog dialog;
        dialog.setFeedbackProvider(provider.get());
        dialog.show();
        slider(dialog, "telemetrySlider")->setValue(telemetryIndex);
        slider(dialog, "surveySlider")->setValue(surveyIndex);
        QPushButton *contribute = button(dialog, QDialogButtonBox::Ok);
        QPushButton *decline = button(dialog, QDialogButtonBox::Close);
        // Exactly one of the two buttons may be visible, depending on the sliders as they now
        // stand.
        QCOMPARE(contribute->isVisible(), contributes);
        QCOMPARE(decline->isVisible(), !contributes);

        QSignalSpy finished(&dialog, &QDialog::finished);
        (contributes ? contribute : decline)->click();
        QCOMPARE(finished.count(), 1);
        // Declining is accepted too, not rejected: "nothing at all" is a choice that has to be
        // stored, as the next two checks confirm.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(provider->telemetryMode(), mode);
        QCOMPARE(provider->surveyInterval(), interval);
    }

    void buttonFollowsTheProvidersSettings_data()
    {
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("contributes");
        // The rows cover neither setting, surveys alone and telemetry alone, so each setting is
        // shown to count by itself.
        QTest::addRow("fresh installation") << Provider::NoTelemetry << -1 << false;
        QTest::addRow("surveys") << Provider::NoTelemetry << 90 << true;
        QTest::addRow("telemetry") << Provider::BasicSystemInformation << -1 << true;
    }

    void buttonFollowsTheProvidersSettings()
    {
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(int, interval);
        QFETCH(bool, contributes);
        auto provider = providerWithAllModes();
        provider->setTelemetryMode(mode);
        provider->setSurveyInterval(interval);
        FeedbackConfigDialog dialog;
        // Shown before it has a provider, so the buttons must change from both being visible to
        // one when the provider arrives.
        dialog.show();
        // Set twice: the button state stays right with the extra connection.
        dialog.setFeedbackProvider(provider.get());
        dialog.setFeedbackProvider(provider.get());
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->isVisible(), contributes);
        QCOMPARE(button(dialog, QDialogButtonBox::Close)->isVisible(), !contributes);
        // Turns the row's answer round. A contributing row gets 0 on both sliders, so nothing is
        // left; the other gets survey position 2 and so contributes with telemetry at 0.
        slider(dialog, "surveySlider")->setValue(contributes ? 0 : 2);
        slider(dialog, "telemetrySlider")->setValue(0);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->isVisible(), !contributes);
    }

    void rejectingAppliesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addRow("escape key") << true;
        QTest::addRow("window closed") << false;
    }

    void rejectingAppliesNothing()
    {
        QFETCH(bool, escape);
        auto provider = providerWithAllModes();
        // These match slider positions 2 and 1. The handler moves both away, to 4 and 0, so
        // settings applied by mistake would show in the last two checks.
        provider->setTelemetryMode(Provider::BasicUsageStatistics);
        provider->setSurveyInterval(90);
        FeedbackConfigDialog dialog;
        dialog.setFeedbackProvider(provider.get());
        int result = -1;
        // Must be set up before exec(), which does not return until the handler has closed the
        // dialog.
        ModalHandler handler([&](QWidget *modal) {
            slider(dialog, "telemetrySlider")->setValue(4);
            slider(dialog, "surveySlider")->setValue(0);
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                modal->close();
        });
        result = dialog.exec();
        QVERIFY(handler.handled());
        // Both the Escape key and closing the window reject, in contrast to the Close button,
        // which accepts.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(provider->telemetryMode(), Provider::BasicUsageStatistics);
        QCOMPARE(provider->surveyInterval(), 90);
    }

    void acceptedWithoutProvider()
    {
        FeedbackConfigDialog dialog;
        dialog.show();
        // Has to come before the click that causes the warning. The text must match exactly, and
        // the test also fails if the warning never appears.
        QTest::ignoreMessage(QtWarningMsg,
                             "FeedbackConfigDialog accepted without a provider: the settings are not applied");
        button(dialog, QDialogButtonBox::Ok)->click();
        // The dialog still closes as accepted; the missing provider costs the settings, not the
        // way out.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void providerDestroyedWhileShown()
    {
        auto provider = providerWithAllModes();
        FeedbackConfigDialog dialog;
        dialog.setFeedbackProvider(provider.get());
        dialog.show();
        // Destroys the provider while the dialog still refers to it. The dialog must then behave
        // as if it never had one and give the same warning, without touching the deleted object.
        provider.reset();
        QTest::ignoreMessage(QtWarningMsg,
                             "FeedbackConfigDialog accepted without a provider: the settings are not applied");
        // Calls the slot directly, so the outcome does not depend on which button is visible after
        // the provider is gone.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

MIRELO_TEST_MAIN_WITH(QApplication, tst_FeedbackConfigDialog)
#include "tst_feedbackconfigdialog.moc"
