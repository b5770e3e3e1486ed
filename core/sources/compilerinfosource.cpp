// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/compilerinfosource.h>

#include <QtCore/QCoreApplication>

using namespace Vantora;

/*!
    \class Vantora::CompilerInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/compilerinfosource.h
    \ingroup mirelo-sources
    \brief The compiler family and version the library was built with.

    It reports, under \c compiler, the compiler family as \c type (\c GCC,
    \c Clang or \c unknown) and its major and minor version as \c version, such as
    \c{{"type": "GCC", "version": "12.2"}}. Both are fixed when the library is built.

    The source is sent from the telemetry mode \l{Provider::}{BasicSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c compiler and the telemetry mode
    \l{Provider::}{BasicSystemInformation}.
*/

CompilerInfoSource::CompilerInfoSource()
    : AbstractDataSource(QStringLiteral("compiler"), Provider::BasicSystemInformation)
{}

/*!
    \reimp
*/

QString CompilerInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::CompilerInfoSource", "Compiler information");
}

/*!
    \reimp
*/

QString CompilerInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::CompilerInfoSource", "The compiler used to build this application.");
}

/*!
    \reimp
*/

QVariant CompilerInfoSource::data()
{
    const auto type = QStringLiteral("type");
    const auto version = QStringLiteral("version");
    QVariantMap info;
#if defined(__GNUC__) && defined(__GNUC_MINOR__)
    info.insert(type, QStringLiteral("GCC"));
    info.insert(version, QStringLiteral(QT_STRINGIFY(__GNUC__) "." QT_STRINGIFY(__GNUC_MINOR__)));
#endif
    // Clang defines the GNU macros too (as version 4.2), so it must come second.
#if defined(__clang__)
    info.insert(type, QStringLiteral("Clang"));
    info.insert(version, QStringLiteral(QT_STRINGIFY(__clang_major__) "." QT_STRINGIFY(__clang_minor__)));
#endif
    if (info.isEmpty())
        info.insert(type, QStringLiteral("unknown"));
    return info;
}
