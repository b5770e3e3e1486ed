// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include <MireloCore/openglinfosource.h>

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>

using namespace Vantora;
using namespace Qt::StringLiterals;

namespace {

bool canCreateContext()
{
    QOpenGLContext context;
    return context.create();
}

//! Whether \a value is a version number such as "4.5", "4.50" or "3.2.0".
bool isVersionNumber(const QVariant &value)
{
    static const QRegularExpression number(u"^\\d+\\.\\d+(\\.\\d+)?$"_s);
    return value.typeId() == QMetaType::QString && number.match(value.toString()).hasMatch();
}

} // namespace

class tst_OpenGLInfoSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QSurfaceFormat::setDefaultFormat(QSurfaceFormat()); }

    //! Runs where a GL context can be made, such as Mesa's llvmpipe under xvfb-run with
    //! QT_QPA_PLATFORM=xcb: the strings are a real driver's, so only their shape is checked.
    void realContext_data()
    {
        QTest::addColumn<QSurfaceFormat::OpenGLContextProfile>("requested");
        QTest::addColumn<QString>("profile");
        // Which profile a default context gets is the driver's choice (Mesa: compatibility).
        QTest::addRow("default format") << QSurfaceFormat::NoProfile << QString();
        QTest::addRow("core profile") << QSurfaceFormat::CoreProfile << u"core"_s;
    }

    void realContext()
    {
        QFETCH(QSurfaceFormat::OpenGLContextProfile, requested);
        QFETCH(QString, profile);
        if (!canCreateContext())
            QSKIP(qPrintable(u"no OpenGL context on platform "_s + QGuiApplication::platformName()
                             + u"; run under xvfb-run with QT_QPA_PLATFORM=xcb"_s));
        if (QOpenGLContext::openGLModuleType() != QOpenGLContext::LibGL)
            QSKIP("checks desktop OpenGL only");

        if (requested != QSurfaceFormat::NoProfile) {
            // The source takes the application's default format.
            QSurfaceFormat format;
            format.setVersion(3, 3);
            format.setProfile(requested);
            QSurfaceFormat::setDefaultFormat(format);
        }

        QTest::failOnWarning("Could not make OpenGL context current");
        OpenGLInfoSource source;
        const QVariantMap info = source.data().toMap();
        QVERIFY(!QOpenGLContext::currentContext());

        const QStringList allowed{u"type"_s,          u"vendor"_s,      u"renderer"_s, u"version"_s,
                                  u"vendorVersion"_s, u"glslVersion"_s, u"profile"_s};
        for (const QString &key : info.keys())
            QVERIFY2(allowed.contains(key), qPrintable(key));
        QCOMPARE(info.value(u"type"_s), u"GL"_s);
        QVERIFY(!info.value(u"vendor"_s).toString().isEmpty());
        const QString renderer = info.value(u"renderer"_s).toString();
        QVERIFY(!renderer.isEmpty());
        QCOMPARE(renderer, renderer.simplified());
        QVERIFY(!renderer.contains(u"(R)"_s, Qt::CaseInsensitive));
        QVERIFY2(isVersionNumber(info.value(u"version"_s)), qPrintable(info.value(u"version"_s).toString()));
        QVERIFY2(isVersionNumber(info.value(u"glslVersion"_s)), qPrintable(info.value(u"glslVersion"_s).toString()));
        if (profile.isEmpty())
            QVERIFY(QStringList({u"core"_s, u"compat"_s}).contains(info.value(u"profile"_s).toString()));
        else
            QCOMPARE(info.value(u"profile"_s).toString(), profile);

        // Mesa's own strings: GL_VERSION carries the driver's release after the profile.
        if (renderer == u"llvmpipe") {
            QVERIFY2(info.value(u"vendorVersion"_s).toString().startsWith(u"Mesa "),
                     qPrintable(info.value(u"vendorVersion"_s).toString()));
        }

        QCOMPARE(source.data().toMap(), info);
    }

    //! Runs where no context can be made, such as the offscreen platform without GLX.
    void noOpenGL()
    {
        if (canCreateContext())
            QSKIP(qPrintable(u"platform "_s + QGuiApplication::platformName() + u" offers OpenGL"_s));
        // Failing to create a context is no fault: nothing is logged.
        QTest::failOnWarning("Could not make OpenGL context current");
        QCOMPARE(OpenGLInfoSource().data(), QVariant(QVariantMap{{u"type"_s, u"none"_s}}));
    }
};

MIRELO_TEST_GUI_MAIN(tst_OpenGLInfoSource)
#include "tst_openglinfosource.moc"
