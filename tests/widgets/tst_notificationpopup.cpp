// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"
#include "widgettest.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>
#include <MireloWidgets/notificationpopup.h>

#include <QtCore/QPropertyAnimation>
#include <QtCore/QUuid>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace MireloTest;
using Vantora::NotificationPopup;
using Vantora::Provider;
using Vantora::SurveyInfo;

namespace {

// Given to the provider in init() and to productSetting() in the checks, so both refer to the same
// product's settings.
const QString productId = QStringLiteral("org.example.popup");

// Each call makes a new UUID, so two surveys stay distinct even with the same address. QUrl
// lower-cases the scheme while parsing, which is why the tests compare with info.url() and not
// with the string they passed in.
SurveyInfo survey(const QString &url)
{
    SurveyInfo info;
    info.setUuid(QUuid::createUuid());
    info.setUrl(QUrl(url));
    return info;
}

// Returns null unless some descendant of the widget has both the name and the type T.
template<typename T>
T *part(const QWidget *widget, const char *name)
{
    return widget->findChild<T *>(QLatin1String(name));
}

} // namespace

//! Stands in for the desktop's URL handler, recording what it was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Holds the addresses in the order they were opened. init() empties it, since one recorder
    // serves all tests.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name, given as a string in initTestCase(), so it has to
    // remain a slot with a single QUrl parameter.
    void open(const QUrl &url) { opened.push_back(url); }
};

// The popup is a child of the window and listens to the provider. The tests emit the provider's
// signals themselves, which makes the popup show an offer without any server or waiting time.
class tst_NotificationPopup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(). The schemes that must be refused are registered too: if
    // the popup did open such an address, it would be recorded and fail the test instead of
    // starting a program on the desktop. A new scheme in the data rows needs an entry here.
    void initTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "steam", "javascript", "ftp", "smb"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    }

    void init()
    {
        TestEnvironment::clearStorage();
        // offerTexts() changes the display name and slidesIntoTheCorner() the layout direction.
        // Both apply to the whole application, so they are set again for every test and row.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Editor"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        recorder.opened.clear();
        window.reset(new QWidget);
        window->resize(640, 480);
        window->show();
        // The popup slides in relative to this window, so its size has to be settled before any
        // offer is made.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        provider.reset(new Provider);
        provider->setProductIdentifier(productId);
        // The window owns the popup; the member is only a plain pointer to it.
        popup = new NotificationPopup(window.get());
        popup->setFeedbackProvider(provider.get());
    }

    void cleanup()
    {
        // Deletes the popup along with its window while the provider still exists. From here until
        // the next init() the popup pointer must not be used.
        window.reset();
        provider.reset();
    }

    void form()
    {
        QCOMPARE(popup->objectName(), QStringLiteral("Vantora__NotificationPopup"));
        // This is the size from the form. It lasts until the first offer, when the popup takes on
        // its size hint, as slidesIntoTheCorner() checks.
        QCOMPARE(popup->size(), QSize(102, 130));
        QVERIFY(popup->isHidden());
        auto frame = part<QFrame>(popup, "frame");
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
        QVERIFY(frame->autoFillBackground());
        QCOMPARE(part<QLabel>(popup, "title")->font().weight(), QFont::Bold);
        QVERIFY(part<QLabel>(popup, "message")->wordWrap());
        auto close = part<QPushButton>(popup, "closeButton");
        QVERIFY(close->isFlat());
        QVERIFY(!close->icon().isNull());
        QCOMPARE(close->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(close->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(part<QPushButton>(popup, "actionButton"));
    }

    // Without a display name the texts say "this application" instead. The survey title contains
    // no name and is the same in both survey rows.
    void offerTexts_data()
    {
        QTest::addColumn<bool>("surveyOffer");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addRow("contribute, named")
            << false << "Editor"
            << "Help us make Editor better!"
            << "You can help us improve Editor by sharing statistics and taking part in surveys."
            << QString::fromUtf8("Contribute\u2026");
        QTest::addRow("contribute, unnamed")
            << false << ""
            << "Help us make this application better!"
            << "You can help us improve this application by sharing statistics and taking part in surveys."
            << QString::fromUtf8("Contribute\u2026");
        QTest::addRow("survey, named")
            << true << "Editor"
            << "We are looking for your feedback!"
            << "We would like a few minutes of your time to provide feedback about Editor in a survey."
            << "Participate";
        QTest::addRow("survey, unnamed")
            << true << ""
            << "We are looking for your feedback!"
            << "We would like a few minutes of your time to provide feedback about this application in a survey."
            << "Participate";
    }

    void offerTexts()
    {
        QFETCH(bool, surveyOffer);
        QFETCH(QString, displayName);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, action);
        QGuiApplication::setApplicationDisplayName(displayName);
        // An empty display name falls back to the application name: clear that as well.
        const QString applicationName = QCoreApplication::applicationName();
        // Done only for the unnamed rows; the named ones never reach the fallback.
        if (displayName.isEmpty())
            QCoreApplication::setApplicationName(QString());
        if (surveyOffer)
            Q_EMIT provider->surveyAvailable(survey(QStringLiteral("https://survey.example.org/1")));
        else
            Q_EMIT provider->showEncouragementMessage();
        // Put back before the checks, because a failing check leaves the function at once and
        // would keep the name cleared for later tests. The texts were already composed during the
        // emission, so this does not alter them.
        QCoreApplication::setApplicationName(applicationName);
        QVERIFY(popup->isVisible());
        QCOMPARE(part<QLabel>(popup, "title")->text(), title);
        QCOMPARE(part<QLabel>(popup, "message")->text(), message);
        QCOMPARE(part<QPushButton>(popup, "actionButton")->text(), action);
        QVERIFY(part<QPushButton>(popup, "actionButton")->hasFocus());
    }

    void slidesIntoTheCorner_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addRow("left to right: bottom right") << Qt::LeftToRight;
        QTest::addRow("right to left: bottom left") << Qt::RightToLeft;
    }

    void slidesIntoTheCorner()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // Changed after the popup was created, so the popup has to look at the direction when it
        // makes the offer.
        QGuiApplication::setLayoutDirection(direction);
        Q_EMIT provider->showEncouragementMessage();
        QCOMPARE(popup->size(), popup->sizeHint());
        // Left to right, the popup ends flush with the right edge: in the window of 640, a popup
        // 300 wide would sit at x 340. Right to left, it sits at x 0.
        const int x = direction == Qt::LeftToRight ? window->width() - popup->width() : 0;

        auto animation = popup->findChild<QPropertyAnimation *>();
        QVERIFY(animation);
        QCOMPARE(animation->targetObject(), popup);
        QCOMPARE(animation->propertyName(), QByteArray("pos"));
        QCOMPARE(animation->duration(), 100);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::InQuad);
        // The slide starts with the popup's top edge on the window's bottom edge, just out of
        // view, and only y changes. In the window of 480, a popup 120 high would move from y 480
        // to y 360.
        QCOMPARE(animation->startValue().toPoint(), QPoint(x, window->height()));
        QCOMPARE(animation->endValue().toPoint(), QPoint(x, window->height() - popup->height()));
        // The slide takes 100 ms, so the final position is waited for. The animation object is
        // read again afterwards and therefore has to outlive its run.
        QTRY_COMPARE(popup->pos(), QPoint(x, window->height() - popup->height()));
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    }

    void followsTheParentsSize()
    {
        Q_EMIT provider->showEncouragementMessage();
        auto animation = popup->findChild<QPropertyAnimation *>();
        // Makes sure the resize below really happens during the slide; otherwise the first part
        // would test the same case as the second.
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        // While it slides in, the slide ends at the new corner.
        window->resize(800, 560);
        QCOMPARE(animation->endValue().toPoint(), QPoint(800 - popup->width(), 560 - popup->height()));
        QTRY_COMPARE(popup->pos(), QPoint(800 - popup->width(), 560 - popup->height()));
        // Afterwards it moves straight there.
        window->resize(500, 400);
        // Compared without waiting, since a popup that has finished sliding has to move within the
        // resize itself.
        QCOMPARE(popup->pos(), QPoint(500 - popup->width(), 400 - popup->height()));
        // Hidden, it stays where it was.
        part<QPushButton>(popup, "closeButton")->click();
        window->resize(700, 500);
        // Still the corner of the 500 by 400 window, although the window is now 700 by 500.
        QCOMPARE(popup->pos(), QPoint(500 - popup->width(), 400 - popup->height()));
    }

    void laterOffersWhileShownAreIgnored_data()
    {
        // The row names put the later offer first: "survey over encouragement" shows the
        // encouragement and then emits the survey.
        QTest::addColumn<bool>("surveyFirst");
        QTest::addRow("survey over encouragement") << false;
        QTest::addRow("encouragement over survey") << true;
    }

    void laterOffersWhileShownAreIgnored()
    {
        QFETCH(bool, surveyFirst);
        const SurveyInfo first = survey(QStringLiteral("https://survey.example.org/first"));
        if (surveyFirst) {
            Q_EMIT provider->surveyAvailable(first);
            Q_EMIT provider->showEncouragementMessage();
        } else {
            Q_EMIT provider->showEncouragementMessage();
            Q_EMIT provider->surveyAvailable(first);
        }
        QCOMPARE(part<QPushButton>(popup, "actionButton")->text(),
                 surveyFirst ? QStringLiteral("Participate") : QString::fromUtf8("Contribute\u2026"));
        // The rest needs a survey on display. A second survey looks the same as the first in the
        // popup, so only the opened address can tell which of them was kept.
        if (!surveyFirst)
            return;
        Q_EMIT provider->surveyAvailable(survey(QStringLiteral("https://survey.example.org/second")));
        part<QPushButton>(popup, "actionButton")->click();
        QCOMPARE(recorder.opened, QList<QUrl>{first.url()});
    }

    void dismissing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("close button") << "close";
        QTest::addRow("escape key") << "escape";
    }

    void dismissing()
    {
        QFETCH(QString, how);
        Q_EMIT provider->surveyAvailable(survey(QStringLiteral("https://survey.example.org/1")));
        QVERIFY(popup->isVisible());
        // Any value other than "close" is taken as the escape key.
        if (how == QLatin1String("close"))
            part<QPushButton>(popup, "closeButton")->click();
        else
            QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(popup->isHidden());
        QVERIFY(recorder.opened.isEmpty());
        // Dismissing a survey must not count as taking it. An invalid value means that the key was
        // never written.
        QVERIFY(!productSetting(productId, QStringLiteral("CompletedSurveys")).isValid());
        // Escape while hidden does nothing.
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(popup->isHidden());
    }

    void takingASurvey_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("https") << "https://survey.example.org/form?id=1";
        QTest::addRow("http") << "http://survey.example.org/form";
        // The scheme arrives in lower case after parsing, so this address has to be accepted like
        // the first one.
        QTest::addRow("upper-case scheme") << "HTTPS://survey.example.org/";
    }

    void takingASurvey()
    {
        QFETCH(QString, url);
        const SurveyInfo info = survey(url);
        Q_EMIT provider->surveyAvailable(info);
        part<QPushButton>(popup, "actionButton")->click();
        QCOMPARE(recorder.opened, QList<QUrl>{info.url()});
        MireloTest::settle(provider.get());
        // A completed survey is stored by its UUID in the form with braces. The list has exactly
        // one entry because init() cleared the storage.
        QCOMPARE(productSetting(productId, QStringLiteral("CompletedSurveys")).toStringList(),
                 QStringList{info.uuid().toString(QUuid::WithBraces)});
        QVERIFY(popup->isHidden());
    }

    // The address comes from the feedback server: only web pages are opened.
    void refusingOtherAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("local file") << "file:///etc/passwd";
        QTest::addRow("program scheme") << "steam://run/440";
        QTest::addRow("script") << "javascript:alert(1)";
        QTest::addRow("ftp") << "ftp://files.example.org/survey";
        QTest::addRow("network share") << "smb://server/share/run.exe";
        // The scheme alone is not enough: this address is http but has only a path, and it is
        // refused as well.
        QTest::addRow("http without a host") << "http:/etc/passwd";
    }

    void refusingOtherAddresses()
    {
        QFETCH(QString, url);
        const SurveyInfo info = survey(url);
        // Shows that the survey itself counts as valid with such an address, so the refusal
        // checked below comes from the popup.
        QVERIFY(info.isValid());
        Q_EMIT provider->surveyAvailable(info);
        // Has to be announced before the click that causes it. Qt Test also fails the test if the
        // warning does not appear, so this doubles as a check.
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Not opening a survey address that is not an http or https address: QUrl(\"%1\")")
                           .arg(info.url().toString())));
        part<QPushButton>(popup, "actionButton")->click();
        QVERIFY(recorder.opened.isEmpty());
        QVERIFY(!productSetting(productId, QStringLiteral("CompletedSurveys")).isValid());
        // The popup goes away even though nothing was opened, so a refused survey does not stay on
        // screen.
        QVERIFY(popup->isHidden());
    }

    void contributeOpensTheSettingsDialog()
    {
        provider->addDataSource(
            new FixedSource(QStringLiteral("basic"), Provider::BasicSystemInformation, valueMap(1)));
        Q_EMIT provider->showEncouragementMessage();
        QString dialogName;
        bool visibleWhileOpen = false;
        QWidget *dialogParent = nullptr;
        // Set up before the click, because the settings dialog is modal and the click returns only
        // after it has closed. The popup's visibility is recorded inside, as it has to remain
        // until then and be hidden afterwards.
        ModalHandler handler([&](QWidget *modal) {
            dialogName = modal->objectName();
            dialogParent = modal->parentWidget();
            visibleWhileOpen = popup->isVisible();
            modal->close();
        });
        part<QPushButton>(popup, "actionButton")->click();
        QVERIFY(handler.handled());
        QCOMPARE(dialogName, QStringLiteral("Vantora__FeedbackConfigDialog"));
        QCOMPARE(dialogParent, popup);
        QVERIFY(visibleWhileOpen);
        QVERIFY(popup->isHidden());
        QVERIFY(!handler.widget());
        // The dialog was closed without being accepted, so the provider's mode is unchanged.
        QCOMPARE(provider->telemetryMode(), Provider::NoTelemetry);
    }

    void withoutParent()
    {
        // The warning comes from the constructor, so it has to be expected before the object is
        // created.
        QTest::ignoreMessage(QtWarningMsg, "NotificationPopup created without a parent widget: it has nowhere to show");
        NotificationPopup orphan;
        // The popup from init() listens to the same provider and does show the offers; only the
        // one without a parent has to stay hidden.
        orphan.setFeedbackProvider(provider.get());
        Q_EMIT provider->showEncouragementMessage();
        Q_EMIT provider->surveyAvailable(survey(QStringLiteral("https://survey.example.org/1")));
        QVERIFY(orphan.isHidden());
        QTest::keyClick(&orphan, Qt::Key_Escape);
        QVERIFY(orphan.isHidden());
    }

    void offersOfAReplacedProviderAreIgnored()
    {
        // Destroyed at the end of this function, before cleanup() deletes the popup, so the popup
        // also loses this provider while it is visible.
        Provider other;
        popup->setFeedbackProvider(&other);
        Q_EMIT provider->showEncouragementMessage();
        Q_EMIT provider->surveyAvailable(survey(QStringLiteral("https://survey.example.org/1")));
        QVERIFY(popup->isHidden());
        Q_EMIT other.showEncouragementMessage();
        QTRY_VERIFY(popup->isVisible());
    }

    void providerDestroyedWhileShown()
    {
        const SurveyInfo info = survey(QStringLiteral("https://survey.example.org/1"));
        Q_EMIT provider->surveyAvailable(info);
        // The popup keeps its own copy of what it needs from the offer: the address is still
        // opened after this, but there is no provider left to record the completion, hence the
        // warning.
        provider.reset();
        QTest::ignoreMessage(QtWarningMsg,
                             "Survey taken after its provider was destroyed: its completion is not recorded");
        part<QPushButton>(popup, "actionButton")->click();
        QCOMPARE(recorder.opened, QList<QUrl>{info.url()});
        QVERIFY(popup->isHidden());
    }

    void providerDestroyedWhileTheSettingsAreOffered()
    {
        Q_EMIT provider->showEncouragementMessage();
        provider.reset();
        // Even without a provider the button opens a modal dialog, which the escape key has to
        // close so that the click can return.
        ModalHandler handler([&](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        part<QPushButton>(popup, "actionButton")->click();
        QVERIFY(handler.handled());
        QVERIFY(popup->isHidden());
    }

private:
    // Lives as long as the test object, since the URL handlers registered in initTestCase() keep
    // pointing to it through all tests.
    UrlRecorder recorder;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Provider> provider;
    // Not owned here: it is deleted with the window and assigned anew in every init().
    NotificationPopup *popup = nullptr;
};

MIRELO_TEST_MAIN_WITH(QApplication, tst_NotificationPopup)
#include "tst_notificationpopup.moc"
