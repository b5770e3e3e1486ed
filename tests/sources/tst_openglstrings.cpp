// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "sources/openglstrings_p.h"

using namespace Vantora;
using namespace Qt::StringLiterals;

namespace {

// Checks how raw driver strings for vendor, renderer and versions are cut down to the parts to
// report. Each test function runs once for every row of its _data() function and compares one
// string function's result with the expected text or map. The rows state the rules: which prefixes
// go, where a text is split, and what becomes of odd or empty input.
const auto versionKey = QStringLiteral("version");
const auto vendorVersionKey = QStringLiteral("vendorVersion");

QVariantMap versionOnly(const QString &version)
{
    return QVariantMap{{versionKey, version}};
}

// The second key is present even for an empty text, which QCOMPARE tells apart from a map made by
// versionOnly().
QVariantMap versions(const QString &version, const QString &vendorVersion)
{
    return QVariantMap{{versionKey, version}, {vendorVersionKey, vendorVersion}};
}

} // namespace

class tst_OpenGLStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vendor_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("Intel with a name") << u"Intel Open Source Technology Center"_s << u"Intel"_s;
        QTest::addRow("Intel alone") << u"Intel"_s << u"Intel"_s;
        // The match is case-sensitive, so this text comes through whole.
        QTest::addRow("lower-case intel") << u"intel corporation"_s << u"intel corporation"_s;
        QTest::addRow("other vendor") << u"NVIDIA Corporation"_s << u"NVIDIA Corporation"_s;
        QTest::addRow("empty") << QString() << QString();
    }

    void vendor()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(OpenGLStrings::normalizedVendor(input), expected);
    }

    void renderer_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Without "(R)", the bracketed end and the prefixes "Mesa DRI " and "Intel ", what is left
        // is "HD Graphics 520".
        QTest::addRow("Mesa DRI Intel with generation")
            << u"Mesa DRI Intel(R) HD Graphics 520 (Skylake GT2)"_s << u"HD Graphics 520"_s;
        QTest::addRow("NVIDIA with bus") << u"NVIDIA GeForce GTX 1080/PCIe/SSE2"_s << u"GeForce GTX 1080/PCIe/SSE2"_s;
        QTest::addRow("Apple engine") << u"Intel Iris Pro OpenGL Engine"_s << u"Iris Pro"_s;
        QTest::addRow("trademark with spaces") << u"Adreno (TM) 640"_s << u"Adreno 640"_s;
        QTest::addRow("trademarks in any case") << u"Foo(r) Bar(tm) Baz(Tm)"_s << u"Foo Bar Baz"_s;
        // Cutting at the bracket would leave nothing, so the text stays.
        QTest::addRow("only brackets") << u"(unknown)"_s << u"(unknown)"_s;
        // Text follows the second pair of brackets, so only the trademark goes.
        QTest::addRow("bracket not at the end") << u"Radeon (TM) RX (Navi) 6800"_s << u"Radeon RX (Navi) 6800"_s;
        // The cut is made at the first opening bracket, which takes both groups away.
        QTest::addRow("first bracket counts") << u"llvmpipe (LLVM 15.0.6, 256 bits) (x)"_s << u"llvmpipe"_s;
        QTest::addRow("software renderer") << u"llvmpipe (LLVM 15.0.6, 256 bits)"_s << u"llvmpipe"_s;
        QTest::addRow("Mesa then Intel") << u"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"_s << u"UHD Graphics 620"_s;
        // The prefixes are tried once in a fixed order, Mesa before Intel: here "Intel " goes, and
        // the "Mesa " that then comes first stays. The next row has its prefixes in the order
        // tried and loses both.
        QTest::addRow("Intel then Mesa") << u"Intel Mesa Thing"_s << u"Mesa Thing"_s;
        QTest::addRow("Mesa DRI then Mesa") << u"Mesa DRI Mesa X"_s << u"X"_s;
        QTest::addRow("prefixes are case-sensitive") << u"mesa nvidia X"_s << u"mesa nvidia X"_s;
        QTest::addRow("prefix needs its space") << u"NVIDIAX"_s << u"NVIDIAX"_s;
        // The engine suffix goes after the brackets were looked at; the other way round "(A)"
        // would stand at the end and be cut as well.
        QTest::addRow("engine after brackets") << u"Iris (A) OpenGL Engine"_s << u"Iris (A)"_s;
        QTest::addRow("white space") << u"  Mali-G78\t  MP20  "_s << u"Mali-G78 MP20"_s;
        QTest::addRow("empty") << QString() << QString();
    }

    void renderer()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(OpenGLStrings::normalizedRenderer(input), expected);
    }

    void vendorVersion_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Brackets around the whole text are taken off and their contents kept, while a leading
        // group with text after it is dropped.
        QTest::addRow("all in brackets") << u"(3.3 Core)"_s << u"3.3 Core"_s;
        QTest::addRow("dash") << u"- Build 26.20.100.7262"_s << u"Build 26.20.100.7262"_s;
        QTest::addRow("bracket then text") << u"(Compatibility Profile) Mesa 23.1.0"_s << u"Mesa 23.1.0"_s;
        QTest::addRow("first closing bracket counts") << u"(a) (b) c"_s << u"(b) c"_s;
        // A null and an empty QString compare equal, so either result passes.
        QTest::addRow("empty brackets") << u"()"_s << QString();
        QTest::addRow("unclosed bracket") << u"(Core Profile"_s << u"(Core Profile"_s;
        QTest::addRow("dash without space") << u"-Build 1"_s << u"-Build 1"_s;
        QTest::addRow("plain") << u"NVIDIA 535.54.03"_s << u"NVIDIA 535.54.03"_s;
    }

    void vendorVersion()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(OpenGLStrings::cleanedVendorVersion(input), expected);
    }

    // The text is split at the first space and the rest cleaned as in vendorVersion(): "4.5.0 -
    // Build 26.20.100.7262" gives "4.5.0" and, without the dash, "Build 26.20.100.7262". With
    // nothing left after the space, the second key is absent.
    void desktopVersion_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addRow("NVIDIA") << u"4.6.0 NVIDIA 535.54.03"_s << versions(u"4.6.0"_s, u"NVIDIA 535.54.03"_s);
        QTest::addRow("Mesa compatibility")
            << u"4.6 (Compatibility Profile) Mesa 23.1.0"_s << versions(u"4.6"_s, u"Mesa 23.1.0"_s);
        QTest::addRow("Intel build") << u"4.5.0 - Build 26.20.100.7262"_s
                                     << versions(u"4.5.0"_s, u"Build 26.20.100.7262"_s);
        QTest::addRow("bracketed") << u"2.1 (3.3 Core)"_s << versions(u"2.1"_s, u"3.3 Core"_s);
        QTest::addRow("number only") << u"4.1"_s << versionOnly(u"4.1"_s);
        QTest::addRow("trailing space") << u"4.1 "_s << versionOnly(u"4.1"_s);
        // A space at the very start does not split, as that would give an empty version; the whole
        // text becomes the version.
        QTest::addRow("leading space") << u" 4.1 Mesa"_s << versionOnly(u" 4.1 Mesa"_s);
        // An empty text gives an empty map here, whereas esVersion() reports "unknown".
        QTest::addRow("empty") << QString() << QVariantMap();
    }

    void desktopVersion()
    {
        QFETCH(QString, input);
        QFETCH(QVariantMap, expected);
        QCOMPARE(OpenGLStrings::desktopVersion(input), expected);
    }

    // What follows "OpenGL ES " is split and cleaned as for the desktop. Without that exact prefix
    // the version is "unknown" and the whole text is kept uncleaned, so "WebGL (2.0) x" retains
    // its brackets.
    void esVersion_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addRow("with build") << u"OpenGL ES 3.2 build 1234"_s << versions(u"3.2"_s, u"build 1234"_s);
        QTest::addRow("number only") << u"OpenGL ES 3.2"_s << versionOnly(u"3.2"_s);
        QTest::addRow("cleaned") << u"OpenGL ES 3.2 (Core) V@415.0"_s << versions(u"3.2"_s, u"V@415.0"_s);
        QTest::addRow("trailing space") << u"OpenGL ES 3.2 "_s << versionOnly(u"3.2"_s);
        // The prefix takes one space; the second then stands at the start and does not split.
        QTest::addRow("space after the prefix") << u"OpenGL ES  3.2"_s << versionOnly(u" 3.2"_s);
        QTest::addRow("prefix only") << u"OpenGL ES "_s << versionOnly(QString());
        QTest::addRow("common profile") << u"OpenGL ES-CM 1.1"_s << versions(u"unknown"_s, u"OpenGL ES-CM 1.1"_s);
        QTest::addRow("raw text kept") << u"WebGL (2.0) x"_s << versions(u"unknown"_s, u"WebGL (2.0) x"_s);
        QTest::addRow("prefix is case-sensitive") << u"opengl es 3.0"_s << versions(u"unknown"_s, u"opengl es 3.0"_s);
        QTest::addRow("missing") << QString() << versions(u"unknown"_s, QString());
    }

    void esVersion()
    {
        QFETCH(QString, input);
        QFETCH(QVariantMap, expected);
        QCOMPARE(OpenGLStrings::esVersion(input), expected);
    }

    void glslVersion_data()
    {
        QTest::addColumn<bool>("es");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("desktop with vendor") << false << u"4.60 NVIDIA"_s << u"4.60"_s;
        QTest::addRow("desktop number only") << false << u"4.50"_s << u"4.50"_s;
        QTest::addRow("desktop leading space") << false << u" 4.50 x"_s << u" 4.50 x"_s;
        QTest::addRow("desktop empty") << false << QString() << QString();
        QTest::addRow("ES") << true << u"OpenGL ES GLSL ES 3.20"_s << u"3.20"_s;
        // Once the prefix is gone, "1.00 build 1.2" is cut at its first space.
        QTest::addRow("ES with build") << true << u"OpenGL ES GLSL ES 1.00 build 1.2"_s << u"1.00"_s;
        QTest::addRow("ES space after the prefix") << true << u"OpenGL ES GLSL ES  1.00"_s << u" 1.00"_s;
        QTest::addRow("ES prefix only") << true << u"OpenGL ES GLSL ES "_s << QString();
        // Without the prefix an ES text is returned whole, while a desktop text is cut at its
        // first space.
        QTest::addRow("ES without prefix") << true << u"GLSL ES 3.00 build 7"_s << u"GLSL ES 3.00 build 7"_s;
        QTest::addRow("ES empty") << true << QString() << QString();
    }

    void glslVersion()
    {
        QFETCH(bool, es);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString version = es ? OpenGLStrings::esGlslVersion(input) : OpenGLStrings::desktopGlslVersion(input);
        QCOMPARE(version, expected);
    }
};

MIRELO_TEST_MAIN(tst_OpenGLStrings)
#include "tst_openglstrings.moc"
