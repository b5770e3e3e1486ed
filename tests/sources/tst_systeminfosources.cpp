// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "provider/provider_p.h"

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/compilerinfosource.h>
#include <MireloCore/cpuinfosource.h>
#include <MireloCore/localeinfosource.h>
#include <MireloCore/openglinfosource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/qpainfosource.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QTranslator>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <memory>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/utsname.h>
#endif

using namespace Vantora;
using namespace Qt::StringLiterals;

namespace {

// Ids that reportByMode() registers and that the most detailed mode is expected to report in full.
// The "opengl" source is absent, although makeSource() knows it, so adding it here would change
// the expected report of that mode. An id added here also needs a branch in makeSource(), as its
// result is passed on unchecked.
const QStringList systemSourceIds{u"applicationVersion"_s, u"compiler"_s, u"cpu"_s,       u"locale"_s,
                                  u"platform"_s,           u"qpa"_s,      u"qtVersion"_s, u"screens"_s};

// Maps a row's id to a new source, so data rows can name a source by a plain string. An unknown id
// yields null, and callers dereference the result or hand it on at once, so a row may use only ids
// that have a branch below.
std::unique_ptr<AbstractDataSource> makeSource(const QString &id)
{
    if (id == u"applicationVersion")
        return std::make_unique<ApplicationVersionSource>();
    if (id == u"compiler")
        return std::make_unique<CompilerInfoSource>();
    if (id == u"cpu")
        return std::make_unique<CpuInfoSource>();
    if (id == u"locale")
        return std::make_unique<LocaleInfoSource>();
    if (id == u"opengl")
        return std::make_unique<OpenGLInfoSource>();
    if (id == u"platform")
        return std::make_unique<PlatformInfoSource>();
    if (id == u"qpa")
        return std::make_unique<QPAInfoSource>();
    if (id == u"qtVersion")
        return std::make_unique<QtVersionSource>();
    if (id == u"screens")
        return std::make_unique<ScreenInfoSource>();
    return nullptr;
}

//! Answers every lookup with the context in brackets before the source text, so a test
//! sees which context and text a caller asked for, and that it asked at call time.
class ContextTranslator : public QTranslator
{
public:
    // For example, the text "CPU information" looked up in the context Vantora::CpuInfoSource
    // becomes "[Vantora::CpuInfoSource] CPU information", the form of the rows in identity_data().
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        // A plain tr() call passes a null disambiguation and a count of -1. Other arguments
        // produce a text that matches no row, so the comparison in identity() fails.
        if (disambiguation || n != -1)
            return u"unexpected disambiguation or count"_s;
        return u'[' + QLatin1String(context) + u"] "_s + QString::fromUtf8(sourceText);
    }
    // No catalog is loaded into this translator, so the base class would call it empty, and
    // installTranslator() returns false for an empty translator.
    bool isEmpty() const override { return false; }
};

// Goes through the provider's private class to get the JSON bytes it produces for the given mode,
// then parses them, so the tests see the serialized form and not the sources' variants. Bytes that
// are not a JSON object come out as an empty object.
QJsonObject report(Provider *provider, Provider::TelemetryMode mode)
{
    return QJsonDocument::fromJson(ProviderPrivate::get(provider)->jsonData(mode)).object();
}

//! Whether a number was written without a fraction, which Qt reads back as an integer.
bool isJsonInteger(const QJsonValue &value)
{
    // A number such as 1.5 converts to a double instead, and a missing value to an invalid
    // variant, so both give false.
    return value.toVariant().typeId() == QMetaType::LongLong;
}

// The parameter types decide the variant types: whole numbers are stored as int and the ratio as
// double, the types screens() checks for "dpi" and "devicePixelRatio".
QVariantMap screenValues(int width, int height, int dpi, double devicePixelRatio)
{
    return QVariantMap{
        {u"width"_s, width}, {u"height"_s, height}, {u"dpi"_s, dpi}, {u"devicePixelRatio"_s, devicePixelRatio}};
}

//! The offscreen platform's configuration file in use, empty for its default single screen.
QString screenConfiguration()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QLatin1String option("configfile=");
    const qsizetype at = platform.indexOf(option);
    // With "offscreen:configfile=/tmp/threescreens.json" the option starts at 10 and is 11
    // characters long, so the text from 21 on is the path and "threescreens.json" is returned.
    // Dropping the directory lets a row name the file wherever it lies. Everything after the
    // option counts as the path, so it has to come last in the variable.
    return at < 0 ? QString() : QFileInfo(platform.mid(at + option.size())).fileName();
}

#if defined(Q_OS_LINUX)
//! The machine uname() names, in the words Qt uses for the architectures it knows.
QString kernelArchitecture()
{
    utsname names;
    if (::uname(&names) != 0)
        return QString();
    const QString machine = QString::fromLatin1(names.machine);
    // Only names that differ are listed. Any other machine name, such as "x86_64", is its own
    // default in the lookup below and passes through unchanged.
    const QMap<QString, QString> qtNames{
        {u"aarch64"_s, u"arm64"_s}, {u"i686"_s, u"i386"_s}, {u"ppc64le"_s, u"power64"_s}};
    return qtNames.value(machine, machine);
}

//! The processors this process may run on.
int usableCpus()
{
    cpu_set_t set;
    // The affinity mask counts what the process is allowed to use, not what is installed: started
    // under taskset with two of eight processors, it gives 2. A failed call gives 0.
    return ::sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

//! A value of the distribution's os-release file, without its quotes.
QString osRelease(const char *key)
{
    // The first file that opens decides. If it lacks the key, the result is empty and the second
    // path is not tried.
    for (const char *name : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QFile::ReadOnly))
            continue;
        // The "=" is part of the prefix so that "ID" does not match a line such as
        // "ID_LIKE=debian". Matching at the start of the line likewise keeps "ID" from matching
        // "VERSION_ID=".
        const QByteArray prefix = QByteArray(key) + '=';
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(prefix))
                return QString::fromUtf8(line.mid(prefix.size()).trimmed()).remove(u'"');
        }
        return QString();
    }
    return QString();
}
#endif

} // namespace

// Checks the sources at two levels: directly, through their metadata and data(), and through a
// Provider's JSON report. The values expect the offscreen platform, and the rows of screens() each
// need a different screen configuration, so covering them takes one run of the program per
// configuration.
class tst_SystemInfoSources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before each data row, not just once per test function. The application version is
        // global to the process and is set by applicationVersion() and reportByMode(), so clearing
        // it gives the former the unset version it starts from.
        MireloTest::TestEnvironment::clearStorage();
        QCoreApplication::setApplicationVersion(QString());
    }

    void identity_data()
    {
        // The expected texts carry the brackets of ContextTranslator. The context has to be the
        // qualified class name, since a catalog lookup under another context would not find the
        // translation.
        QTest::addColumn<QString>("id");
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addRow("ApplicationVersionSource")
            << u"applicationVersion"_s << Provider::BasicSystemInformation
            << u"[Vantora::ApplicationVersionSource] Application version"_s
            << u"[Vantora::ApplicationVersionSource] The version of the application."_s;
        QTest::addRow("CompilerInfoSource")
            << u"compiler"_s << Provider::BasicSystemInformation
            << u"[Vantora::CompilerInfoSource] Compiler information"_s
            << u"[Vantora::CompilerInfoSource] The compiler used to build this application."_s;
        QTest::addRow("CpuInfoSource") << u"cpu"_s << Provider::DetailedSystemInformation
                                       << u"[Vantora::CpuInfoSource] CPU information"_s
                                       << u"[Vantora::CpuInfoSource] The amount and type of CPUs in the system."_s;
        QTest::addRow("LocaleInfoSource")
            << u"locale"_s << Provider::DetailedUsageStatistics << u"[Vantora::LocaleInfoSource] Locale information"_s
            << u"[Vantora::LocaleInfoSource] The current region and language settings."_s;
        QTest::addRow("OpenGLInfoSource")
            << u"opengl"_s << Provider::DetailedSystemInformation << u"[Vantora::OpenGLInfoSource] OpenGL information"_s
            << u"[Vantora::OpenGLInfoSource] Information about type, version and vendor of the OpenGL stack."_s;
        QTest::addRow("PlatformInfoSource")
            << u"platform"_s << Provider::BasicSystemInformation
            << u"[Vantora::PlatformInfoSource] Platform information"_s
            << u"[Vantora::PlatformInfoSource] Type and version of the operating system."_s;
        QTest::addRow("QPAInfoSource") << u"qpa"_s << Provider::BasicSystemInformation
                                       << u"[Vantora::QPAInfoSource] QPA information"_s
                                       << u"[Vantora::QPAInfoSource] The Qt platform abstraction plugin."_s;
        QTest::addRow("QtVersionSource") << u"qtVersion"_s << Provider::BasicSystemInformation
                                         << u"[Vantora::QtVersionSource] Qt version information"_s
                                         << u"[Vantora::QtVersionSource] The Qt version used by this application."_s;
        QTest::addRow("ScreenInfoSource")
            << u"screens"_s << Provider::DetailedSystemInformation << u"[Vantora::ScreenInfoSource] Screen parameters"_s
            << u"[Vantora::ScreenInfoSource] Size and resolution of all connected screens."_s;
    }

    void identity()
    {
        QFETCH(QString, id);
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(QString, name);
        QFETCH(QString, description);

        // Created before the translator is installed, so a name or description translated in the
        // constructor would lack the brackets and fail below.
        const auto source = makeSource(id);
        QCOMPARE(source->id(), id);
        QCOMPARE(source->telemetryMode(), mode);

        ContextTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // A failing QCOMPARE returns from the function early; the guard still removes the
        // translator then, so later rows do not get bracketed texts.
        const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QCOMPARE(source->name(), name);
        QCOMPARE(source->description(), description);
    }

    void values_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariantMap>("expected");
#if defined(Q_OS_LINUX)
        // What the system says itself: the kernel's machine name, the processors this
        // process may run on, the distribution's os-release file.
        QTest::addRow("cpu") << u"cpu"_s
                             << QVariantMap{{u"architecture"_s, kernelArchitecture()},
                                            { u"count"_s,
                                              usableCpus() }};
        QTest::addRow("platform") << u"platform"_s
                                  << QVariantMap{{u"os"_s, osRelease("ID")},
                                                 { u"version"_s,
                                                   osRelease("VERSION_ID") }};
#endif
        // Holds only when the test is started with QT_QPA_PLATFORM naming the offscreen platform.
        QTest::addRow("qpa") << u"qpa"_s << QVariantMap{{u"name"_s, u"offscreen"_s}};
        // The Qt this test was built against, which runs it.
        QTest::addRow("qtVersion") << u"qtVersion"_s << QVariantMap{{u"value"_s, QStringLiteral(QT_VERSION_STR)}};

        // Fixed by the compiler that built the library, which also builds this test.
#if defined(__clang__)
        const QVariantMap compiler{{u"type"_s, u"Clang"_s},
                                   { u"version"_s,
                                     QString::number(__clang_major__) + u'.' + QString::number(__clang_minor__) }};
#elif defined(__GNUC__)
        // Clang defines __GNUC__ as well, so this branch has to come after the one for __clang__.
        // The patch level is left out: GCC 13.2.1 is expected as "13.2".
        const QVariantMap compiler{{u"type"_s, u"GCC"_s},
                                   { u"version"_s,
                                     QString::number(__GNUC__) + u'.' + QString::number(__GNUC_MINOR__) }};
#else
        // The whole map is compared, so an unknown compiler must be reported without a "version"
        // key.
        const QVariantMap compiler{{u"type"_s, u"unknown"_s}};
#endif
        QTest::addRow("compiler") << u"compiler"_s << compiler;
    }

    void values()
    {
        QFETCH(QString, id);
        QFETCH(QVariantMap, expected);
        const QVariant value = makeSource(id)->data();
        QCOMPARE(value.typeId(), QMetaType::QVariantMap);
        QCOMPARE(value.toMap(), expected);
        // Variants holding different number types compare equal when the numbers do, so an int 4
        // would match a double 4.0 above. This loop pins the stored types too.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(value.toMap().value(it.key()).typeId(), it.value().typeId());
    }

    void applicationVersion()
    {
        Provider provider;
        provider.addDataSource(new ApplicationVersionSource);

        // Without an application version the source returns an invalid variant, and the provider
        // answers that with a warning and leaves the key out of the report.
        QVERIFY(!ApplicationVersionSource().data().isValid());
        // Has to precede the report that logs the message. It also makes the test fail if the
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, R"(wrong type for "applicationVersion" QVariant(Invalid))");
        QVERIFY(!report(&provider, Provider::DetailedUsageStatistics).contains(u"applicationVersion"));

        // The same provider and source are used again, so the new version appears only if the data
        // is read anew for each report.
        QCoreApplication::setApplicationVersion(u"1.2.3"_s);
        QCOMPARE(report(&provider, Provider::DetailedUsageStatistics).value(u"applicationVersion"),
                 QJsonValue(QJsonObject{{u"value"_s, u"1.2.3"_s}}));
    }

    void locale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("language");
        // Region and language are expected by their English names, not in the locale's own
        // language, so "Switzerland" and not "Schweiz".
        QTest::addRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland) << u"Switzerland"_s
                                      << u"German"_s;
        QTest::addRow("Canadian French") << QLocale(QLocale::French, QLocale::Canada) << u"Canada"_s << u"French"_s;
    }

    void locale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, region);
        QFETCH(QString, language);
        // A default-constructed QLocale takes the default in force at this point, so it has to be
        // made before setDefault() below.
        const QLocale original;
        const auto restore = qScopeGuard([&] { QLocale::setDefault(original); });

        // Created before the default locale changes, so the source has to look the locale up in
        // data() and not in its constructor.
        LocaleInfoSource source;
        QLocale::setDefault(locale);
        QCOMPARE(source.data().toMap(), (QVariantMap{{u"region"_s, region}, {u"language"_s, language}}));
    }

    void screens_data()
    {
        // Dots per inch are expected rounded to the nearest integer. The three-screen row tells
        // this apart from other ways: 91.5 becomes 92, where cutting off would give 91, and 86.49
        // becomes 86, where rounding up would give 87. The ratios are logical DPI over 96: 105 /
        // 96 = 1.09375 and 111 / 96 = 1.15625.
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QVariantMap>("expectedByName");
        QTest::addRow("default screen") << QString() << QVariantMap{{QString(), screenValues(800, 800, 100, 1.0)}};
        // The offscreen platform assumes 100 dots per inch in native pixels; a logical DPI
        // above 96 scales the device-independent size down, to 91.5 and 86.49 dots per inch.
        QTest::addRow("three screens") << u"threescreens.json"_s
                                       << QVariantMap{{u"Plain"_s, screenValues(640, 480, 100, 1.0)},
                                                      {u"Half"_s, screenValues(183, 183, 92, 1.09375)},
                                                      {u"BelowHalf"_s, screenValues(8649, 8649, 86, 1.15625)}};
        // With no screen the source still has to return a list, only an empty one, as screens()
        // checks the type before the content.
        QTest::addRow("no screens") << u"noscreens.json"_s << QVariantMap();
    }

    void screens()
    {
        QFETCH(QString, configuration);
        QFETCH(QVariantMap, expectedByName);
        // The platform reads its configuration when the application starts, so one process can
        // serve only the row that matches it and skips the others.
        if (screenConfiguration() != configuration) {
            QSKIP(qPrintable(configuration.isEmpty()
                                 ? u"needs the offscreen platform's default screen"_s
                                 : u"needs QT_QPA_PLATFORM=offscreen:configfile="_s + configuration));
        }

        // One entry per screen, in the order the application lists them.
        QVariantList expected;
        QStringList names;
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (const QScreen *screen : screens) {
            // A screen whose name the row does not list adds an invalid variant here; the
            // comparison of names below then fails and shows which name it was.
            expected.push_back(expectedByName.value(screen->name()));
            names.push_back(screen->name());
        }
        // The keys of a QMap come in ascending order, so the names are sorted to match. The list
        // of expected values keeps the application's order.
        names.sort();
        QCOMPARE(names, expectedByName.keys());

        const QVariant value = ScreenInfoSource().data();
        QCOMPARE(value.typeId(), QMetaType::QVariantList);
        QCOMPARE(value.toList(), expected);
        for (const QVariant &screen : value.toList()) {
            // Checked apart from the comparison above, which accepts equal numbers of different
            // types.
            QCOMPARE(screen.toMap().value(u"dpi"_s).typeId(), QMetaType::Int);
            QCOMPARE(screen.toMap().value(u"devicePixelRatio"_s).typeId(), QMetaType::Double);
        }
    }

    void reportByMode_data()
    {
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<QStringList>("ids");
        // A mode reports the sources that ask for it or for a less detailed one. These five ask
        // for the basic system information and so appear in each row.
        const QStringList basic{u"applicationVersion"_s, u"compiler"_s, u"platform"_s, u"qpa"_s, u"qtVersion"_s};
        QTest::addRow("basic system information") << Provider::BasicSystemInformation << basic;
        // None of the sources asks for exactly this mode, so the list stays the same as in the row
        // before.
        QTest::addRow("basic usage statistics") << Provider::BasicUsageStatistics << basic;
        QTest::addRow("detailed system information")
            << Provider::DetailedSystemInformation << basic + QStringList{u"cpu"_s, u"screens"_s};
        // Adds "locale", the one source here that asks for the most detailed mode.
        QTest::addRow("detailed usage statistics") << Provider::DetailedUsageStatistics << systemSourceIds;
    }

    void reportByMode()
    {
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(QStringList, ids);
        // Without a version the source's data would be invalid and "applicationVersion" would drop
        // out of the report, failing the comparison of keys.
        QCoreApplication::setApplicationVersion(u"1.2.3"_s);
        Provider provider;
        for (const QString &id : systemSourceIds)
            provider.addDataSource(makeSource(id).release());

        const QJsonObject json = report(&provider, mode);
        QStringList keys = json.keys();
        keys.sort();
        // The row for detailed system information appends "cpu" and "screens" after the basic ids,
        // so its list is not in alphabetical order.
        ids.sort();
        QCOMPARE(keys, ids);

        // The less detailed modes leave this source out, which the comparison of keys has already
        // confirmed.
        if (json.contains(u"cpu"))
            QVERIFY(isJsonInteger(json.value(u"cpu").toObject().value(u"count")));
        if (json.contains(u"screens")) {
            const QJsonArray screens = json.value(u"screens").toArray();
            QCOMPARE(screens.size(), QGuiApplication::screens().size());
            for (const QJsonValue &screen : screens) {
                // An object lists its keys alphabetically, so the expected names are written in
                // that order.
                QCOMPARE(screen.toObject().keys(),
                         (QStringList{u"devicePixelRatio"_s, u"dpi"_s, u"height"_s, u"width"_s}));
                QVERIFY(isJsonInteger(screen.toObject().value(u"dpi")));
                // Unlike the dots per inch, the ratio is only required to be a number: isDouble()
                // also holds for one written without a fraction, as a ratio of 1 may be.
                QVERIFY(screen.toObject().value(u"devicePixelRatio").isDouble());
            }
        }
    }
};

// The screens and the platform's name exist only with a QGuiApplication, hence the GUI variant of
// the macro.
MIRELO_TEST_GUI_MAIN(tst_SystemInfoSources)
#include "tst_systeminfosources.moc"
