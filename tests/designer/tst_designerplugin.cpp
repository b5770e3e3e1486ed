// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include <MireloWidgets/FeedbackConfigWidget>

#include <QtCore/QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtWidgets/QApplication>

#include <memory>

class tst_DesignerPlugin : public QObject
{
    Q_OBJECT

    QPluginLoader loader{QStringLiteral(MIRELO_DESIGNER_PLUGIN)};
    QDesignerCustomWidgetInterface *settingsWidget = nullptr;

private Q_SLOTS:
    // As Designer does: the collection in the plugin's metadata, then its widgets.
    void initTestCase()
    {
        QCOMPARE(loader.metaData().value(QLatin1String("IID")).toString(),
                 QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface"));
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        auto collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(loader.instance());
        QVERIFY(collection);
        const QList<QDesignerCustomWidgetInterface *> widgets = collection->customWidgets();
        QCOMPARE(widgets.size(), 1);
        settingsWidget = widgets.first();
    }

    // What the widget box shows, and what forms holding the widget include.
    void description()
    {
        QCOMPARE(settingsWidget->name(), QStringLiteral("Vantora::FeedbackConfigWidget"));
        QCOMPARE(settingsWidget->group(), QStringLiteral("Mirelo"));
        QCOMPARE(settingsWidget->includeFile(), QStringLiteral("<MireloWidgets/FeedbackConfigWidget>"));
        QVERIFY(!settingsWidget->isContainer());
        QVERIFY(!settingsWidget->toolTip().isEmpty());
    }

    void createsTheWidget()
    {
        QWidget form;
        QWidget *created = settingsWidget->createWidget(&form);
        auto widget = qobject_cast<Vantora::FeedbackConfigWidget *>(created);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), &form);
        // A widget without a provider, as on a form, waits for one.
        QVERIFY(!widget->isEnabled());
        QCOMPARE(widget->feedbackProvider(), nullptr);
    }
};

MIRELO_TEST_MAIN_WITH(QApplication, tst_DesignerPlugin)
#include "tst_designerplugin.moc"
