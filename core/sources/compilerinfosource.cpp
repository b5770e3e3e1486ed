// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/compilerinfosource.h>

#include <QtCore/QCoreApplication>

using namespace Vantora;

CompilerInfoSource::CompilerInfoSource()
    : AbstractDataSource(QStringLiteral("compiler"), Provider::BasicSystemInformation)
{}

QString CompilerInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::CompilerInfoSource", "Compiler information");
}

QString CompilerInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::CompilerInfoSource", "The compiler used to build this application.");
}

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
