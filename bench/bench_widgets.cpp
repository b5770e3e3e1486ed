// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Constructing and showing the feedback settings dialog with a provider of 12 sources, and
// one telemetry-slider step with the raw report shown, each against a floor doing the same
// widget work without the library: a plain QDialog holding the same Qt widget classes with
// the same texts, pages and ranges (copied from a real dialog), and the same slider move
// with the same texts set. The slider step is what a user feels: it must stay within one
// frame (16 ms).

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
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

using namespace Vantora;

namespace {

constexpr int runs = 41;
constexpr double frameMicroseconds = 16000;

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

/*! A widget of the same Qt class as \a source with its texts, range, buttons and pages;
 *  any other widget, the library's own included, becomes a plain container of copies of
 *  its children.
 */
QWidget *copyOf(const QWidget *source)
{
    QWidget *copy = nullptr;
    if (auto label = qobject_cast<const QLabel *>(source)) {
        auto copied = new QLabel(label->text());
        copied->setTextFormat(label->textFormat());
        copied->setWordWrap(label->wordWrap());
        copy = copied;
    } else if (auto button = qobject_cast<const QPushButton *>(source)) {
        auto copied = new QPushButton(button->text());
        copied->setCheckable(button->isCheckable());
        copied->setChecked(button->isChecked());
        copy = copied;
    } else if (auto slider = qobject_cast<const QSlider *>(source)) {
        auto copied = new QSlider(slider->orientation());
        copied->setRange(slider->minimum(), slider->maximum());
        copied->setValue(slider->value());
        copy = copied;
    } else if (auto browser = qobject_cast<const QTextBrowser *>(source)) {
        auto copied = new QTextBrowser;
        copied->setHtml(browser->toHtml());
        copy = copied;
    } else if (auto box = qobject_cast<const QDialogButtonBox *>(source)) {
        auto copied = new QDialogButtonBox(box->standardButtons());
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons)
            copied->button(box->standardButton(button))->setText(button->text());
        copy = copied;
    } else if (auto stack = qobject_cast<const QStackedWidget *>(source)) {
        auto copied = new QStackedWidget;
        for (int i = 0; i < stack->count(); ++i)
            copied->addWidget(copyOf(stack->widget(i)));
        copied->setCurrentIndex(stack->currentIndex());
        copy = copied;
    } else {
        copy = new QWidget;
        auto layout = new QVBoxLayout(copy);
        const QList<QWidget *> children = source->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget *child : children)
            layout->addWidget(copyOf(child));
    }
    copy->setHidden(source->isHidden());
    return copy;
}

//! The labels' texts and the text browsers' plain text under \a root, in the order of the tree.
QStringList textsOf(const QWidget *root)
{
    QStringList texts;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (const QWidget *widget : all) {
        if (auto label = qobject_cast<const QLabel *>(widget))
            texts.append(label->text());
        else if (auto browser = qobject_cast<const QTextBrowser *>(widget))
            texts.append(browser->toPlainText());
    }
    return texts;
}

//! Sets \a texts, as textsOf() lists them, on the widgets under \a root.
void setTexts(QWidget *root, const QStringList &texts)
{
    qsizetype next = 0;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        if (auto label = qobject_cast<QLabel *>(widget))
            label->setText(texts.value(next++));
        else if (auto browser = qobject_cast<QTextBrowser *>(widget))
            browser->setPlainText(texts.value(next++));
    }
}

//! A plain QDialog with copies of the widgets of \a dialog.
void buildCopy(QDialog &copy, const QDialog &dialog)
{
    copy.setWindowTitle(dialog.windowTitle());
    auto layout = new QVBoxLayout(&copy);
    const QList<QWidget *> children = dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *child : children)
        layout->addWidget(copyOf(child));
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
    // The model every copy is made from: the dialog as the user first sees it.
    FeedbackConfigDialog model;
    model.setFeedbackProvider(&provider);
    model.show();
    QApplication::processEvents();
    const int widgets = int(model.findChildren<QWidget *>().size());

    // Each figure sampled in turn with its floor.
    const std::vector<double> constructions =
        MireloBench::interleavedMedians(runs, {[&provider] {
                                                   FeedbackConfigDialog dialog;
                                                   dialog.setFeedbackProvider(&provider);
                                                   dialog.show();
                                                   QApplication::processEvents();
                                               },
                                               [&model] {
                                                   QDialog copy;
                                                   buildCopy(copy, model);
                                                   copy.show();
                                                   QApplication::processEvents();
                                               }});
    const double construct = constructions[0] / 1000;
    const double constructFloor = constructions[1] / 1000;

    FeedbackConfigDialog dialog;
    dialog.setFeedbackProvider(&provider);
    dialog.show();
    QApplication::processEvents();
    dialog.findChild<QPushButton *>(QStringLiteral("rawTelemetryButton"))->setChecked(true);
    auto slider = dialog.findChild<QSlider *>(QStringLiteral("telemetrySlider"));
    const auto otherValue = [](const QSlider *slider) {
        return slider->value() == slider->maximum() ? slider->maximum() - 1 : slider->maximum();
    };
    // The same move on a copy, setting the texts the dialog shows at either end of it.
    QDialog copy;
    buildCopy(copy, dialog);
    copy.show();
    QApplication::processEvents();
    const QStringList atValue = textsOf(&dialog);
    slider->setValue(otherValue(slider));
    QApplication::processEvents();
    const int movedValue = slider->value();
    const QStringList atMovedValue = textsOf(&dialog);
    auto copiedSlider = copy.findChildren<QSlider *>().value(0);
    const std::vector<double> steps = MireloBench::interleavedMedians(
        runs, {[&] {
                   slider->setValue(otherValue(slider));
                   QApplication::processEvents();
               },
               [&] {
                   copiedSlider->setValue(otherValue(copiedSlider));
                   setTexts(&copy, copiedSlider->value() == movedValue ? atMovedValue : atValue);
                   QApplication::processEvents();
               }});
    const double step = steps[0] / 1000;
    const double stepFloor = steps[1] / 1000;

    std::printf("floor: a plain QDialog with the same Qt widget classes, texts and pages (%d widgets in all),\n"
                "and the same slider move setting the same texts\n",
                widgets);
    std::printf("%-52s %10s %10s %8s\n", "", "us", "floor us", "x floor");
    std::printf("%-52s %10.1f %10.1f %8.2f\n", "FeedbackConfigDialog, 12 sources, construct and show", construct,
                constructFloor, construct / constructFloor);
    std::printf("%-52s %10.1f %10.1f %8.2f\n", "telemetry slider step, raw data shown", step, stepFloor,
                step / stepFloor);
    const bool withinFrame = step < frameMicroseconds;
    std::printf("slider step within one frame (16 ms): %s\n", withinFrame ? "yes" : "NO");
    return withinFrame ? 0 : 1;
}
