// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include <MireloWidgets/styleinfosource.h>

#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

using Vantora::Provider;
using Vantora::StyleInfoSource;

namespace {
// Checks what StyleInfoSource reports about the application: its fixed identity, the style's
// object name and a dark flag that follows the lightness of the palette's Window colour. The
// palette tests set that colour application-wide before asking for data, and cleanup() restores
// the style's own palette so that one test cannot influence the next.
void setWindowLightness(int lightness)
{
    QPalette palette = QApplication::palette();
    // Zero saturation gives a pure grey, so only the lightness varies.
    palette.setColor(QPalette::Window, QColor::fromHsl(0, 0, lightness));
    QApplication::setPalette(palette);
}
} // namespace

class tst_StyleInfoSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void identity()
    {
        StyleInfoSource source;
        QCOMPARE(source.id(), QStringLiteral("style"));
        QCOMPARE(source.telemetryMode(), Provider::DetailedUsageStatistics);
        QCOMPARE(source.name(), QStringLiteral("Application style"));
        QCOMPARE(
            source.description(),
            QStringLiteral("The widget style used by the application, and information about the used color scheme."));
    }

    void reportsTheStyle()
    {
        StyleInfoSource source;
        const QVariantMap data = source.data().toMap();
        QCOMPARE(data.value(QStringLiteral("style")).toString(), QApplication::style()->objectName());
        // A missing key and an unnamed style would both read as empty and pass the comparison
        // above.
        QVERIFY(!data.value(QStringLiteral("style")).toString().isEmpty());
        // QVariantMap keeps its keys sorted, hence dark first; an additional key would fail here.
        QCOMPARE(data.keys(), (QStringList{QStringLiteral("dark"), QStringLiteral("style")}));
    }

    void darkPalette_data()
    {
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("dark");
        QTest::addRow("black") << 0 << true;
        QTest::addRow("just below the middle") << 127 << true;
        QTest::addRow("the middle counts as light") << 128 << false;
        QTest::addRow("white") << 255 << false;
    }

    void darkPalette()
    {
        QFETCH(int, lightness);
        QFETCH(bool, dark);
        setWindowLightness(lightness);
        StyleInfoSource source;
        const QVariant value = source.data().toMap().value(QStringLiteral("dark"));
        // toBool() also converts numbers and strings, so the stored type is checked first.
        QCOMPARE(value.typeId(), QMetaType::Bool);
        QCOMPARE(value.toBool(), dark);
    }

    void followsPaletteChangesBetweenReports()
    {
        // One source serves both reports, so a dark flag cached from the first report (240, light)
        // would fail the second (30, dark).
        StyleInfoSource source;
        setWindowLightness(240);
        QCOMPARE(source.data().toMap().value(QStringLiteral("dark")).toBool(), false);
        setWindowLightness(30);
        QCOMPARE(source.data().toMap().value(QStringLiteral("dark")).toBool(), true);
    }
};

MIRELO_TEST_MAIN_WITH(QApplication, tst_StyleInfoSource)
#include "tst_styleinfosource.moc"
