// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "catalogs.h"
#include "testenvironment.h"

#include <MireloCore/auditloguicontroller.h>
#include <MireloCore/feedbackconfiguicontroller.h>
#include <MireloCore/startcountsource.h>

#include "common/auditlog_p.h"
#include "provider/provider_p.h"

#include <QtCore/private/qlocale_p.h>

#include <memory>

using namespace MireloTest;

namespace {

// The type in which the private QSystemLocale::query() takes its argument, which Qt has
// changed: by value in Qt 6.4, by rvalue reference in Qt 6.8.
template<typename Method>
struct SecondParameter;
// Matches a pointer to a const member function with two parameters and yields the type of the
// second. The primary template has no definition, so a query() of another shape stops the build
// here instead of passing on a wrong type.
template<typename Result, typename Class, typename First, typename Second>
struct SecondParameter<Result (Class::*)(First, Second) const>
{
    using Type = Second;
};
using QueryArgument = SecondParameter<decltype(&QSystemLocale::query)>::Type;

// Stands in for the platform's locale, as when the user picks another language while
// the application runs.
class SystemLocale : public QSystemLocale
{
public:
    // Constructing the QSystemLocale base registers this object as the source of
    // QLocale::system(), so creating one is all it takes to switch the locale.
    SystemLocale(QLocale::Language language, QLocale::Territory territory)
        : language(language)
        , territory(territory)
    {}

    // Answers only for language, territory and script. The null QVariant for other queries makes
    // QLocale take that data from fallbackLocale(), which names the same locale.
    QVariant query(QueryType type, QueryArgument) const override
    {
        switch (type) {
        case LanguageId:
            return int(language);
        case TerritoryId:
            return int(territory);
        case ScriptId:
            return int(QLocale::AnyScript);
        default:
            return QVariant();
        }
    }
    QLocale fallbackLocale() const override { return QLocale(language, territory); }

private:
    const QLocale::Language language;
    const QLocale::Territory territory;
};

// Finds only translators parented directly to the application, in the order they became its
// children. The catalog order the tests compare rests on that.
QList<QTranslator *> translators()
{
    return QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly);
}

} // namespace

class tst_TranslationLoader : public QObject
{
    Q_OBJECT

    std::unique_ptr<SystemLocale> systemLocale;

    // Sends a language change as the platform does and returns the languages of the
    // catalogs it installed.
    QStringList sendLanguageChange()
    {
        // sendEvent() delivers synchronously, so a translator found after it but not in this
        // snapshot was added by the change.
        const QList<QTranslator *> before = translators();
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        QStringList installed;
        for (const QTranslator *translator : translators()) {
            if (!before.contains(translator))
                installed.push_back(catalogLanguage(translator->filePath()));
        }
        return installed;
    }

    QStringList changeSystemLocale(QLocale::Language language, QLocale::Territory territory)
    {
        // The old locale goes first. Assigning alone would construct the new object while the old
        // one is still registered and run the old destructor afterwards.
        systemLocale.reset();
        systemLocale = std::make_unique<SystemLocale>(language, territory);
        return sendLanguageChange();
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearStorage();
        removeCatalogs();
        // A locale no test uses, so that each test's locale is a change.
        changeSystemLocale(QLocale::Swahili, QLocale::Kenya);
    }
    void cleanupTestCase()
    {
        systemLocale.reset();
        removeCatalogs();
    }

    void englishAlone()
    {
        placeCatalogs({QStringLiteral("en"), QStringLiteral("en_001"), QStringLiteral("de")});
        // English without a territory must match "en" alone: neither the regional en_001 nor the
        // unrelated de may come along.
        const QStringList installed = changeSystemLocale(QLocale::English, QLocale::AnyTerritory);
        QCOMPARE(QLocale::system().name(), QStringLiteral("en"));
        QCOMPARE(installed, QStringList{QStringLiteral("en")});
    }

    void languageChange()
    {
        placeCatalogs({QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr_FR")});
        // There is no de_AT catalog, so Austrian German is served by de. English comes first
        // because Qt searches the translator installed last before the others, which lets the
        // German texts win.
        QCOMPARE(changeSystemLocale(QLocale::German, QLocale::Austria),
                 (QStringList{QStringLiteral("en"), QStringLiteral("de")}));
        // As when the application installs a translator of its own.
        QCOMPARE(sendLanguageChange(), QStringList());
        // A new SystemLocale object with the same language and territory does not count as a
        // change, so nothing is installed twice.
        QCOMPARE(changeSystemLocale(QLocale::German, QLocale::Austria), QStringList());

        const qsizetype installed = translators().size();
        QCOMPARE(changeSystemLocale(QLocale::French, QLocale::France),
                 (QStringList{QStringLiteral("en"), QStringLiteral("fr_FR")}));
        // The translators added for German stay in place; English and French are added to them,
        // hence two more than before.
        QCOMPARE(translators().size(), installed + 2);
        // The watcher is recognised by its meta-object name. Several language changes must still
        // leave exactly one on the application.
        int watchers = 0;
        for (const QObject *child : QCoreApplication::instance()->children())
            watchers += qstrcmp(child->metaObject()->className(), "LanguageChangeWatcher") == 0;
        QCOMPARE(watchers, 1);
    }

    void translatedTexts_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QLocale::Territory>("territory");
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("modeName");
        QTest::addColumn<QString>("surveyChoice");
        QTest::addColumn<QString>("unableToOpen");
        QTest::addRow("German") << QLocale::German << QLocale::Germany << QStringLiteral("Anzahl der Starts")
                                << QStringLiteral("Deaktiviert")
                                << QStringLiteral("Höchstens viermal im Jahr an Umfragen zu Fizz teilnehmen")
                                << QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2.");
        QTest::addRow("French") << QLocale::French << QLocale::France << QStringLiteral("Nombre de lancements")
                                << QStringLiteral("Désactivé")
                                << QStringLiteral("Participer aux enquêtes sur Fizz au plus quatre fois par an")
                                << QStringLiteral("Impossible d'ouvrir le fichier %1\u00a0: %2.");
    }
    void translatedTexts()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(QLocale::Territory, territory);
        QFETCH(QString, sourceName);
        QFETCH(QString, modeName);
        QFETCH(QString, surveyChoice);
        QFETCH(QString, unableToOpen);
        placeCatalogs({QStringLiteral("de"), QStringLiteral("fr")});
        // With no English catalog placed, exactly one is installed: de for German in Germany, fr
        // for French in France.
        QCOMPARE(changeSystemLocale(language, territory).size(), 1);

        QCOMPARE(Vantora::StartCountSource().name(), sourceName);
        Vantora::FeedbackConfigUiController controller;
        controller.setApplicationName(QStringLiteral("Fizz"));
        QCOMPARE(controller.telemetryName(Vantora::Provider::NoTelemetry), modeName);
        QCOMPARE(controller.surveyModeDescription(1), surveyChoice);

        // Noon on 1 January 2024 corresponds to the file name 20240101-120000.log used for the
        // path below.
        const QDateTime time(QDate(2024, 1, 1), QTime(12, 0));
        const QString path = Vantora::AuditLog::directory() + QLatin1String("/20240101-120000.log");
        QFile missing(path);
        // The failed open proves that no log exists for that time and yields the system's own
        // error text, which logEntry() must place in the translated sentence.
        QVERIFY(!missing.open(QFile::ReadOnly));
        QCOMPARE(Vantora::AuditLogUiController().logEntry(time), unableToOpen.arg(path, missing.errorString()));
    }
};

MIRELO_TEST_MAIN(tst_TranslationLoader)
#include "tst_translationloader.moc"
