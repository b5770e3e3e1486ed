// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "openglstrings_p.h"

using namespace Vantora;

namespace {

// Turns the raw strings an OpenGL driver reports into the short values that
// OpenGLInfoSource::data() puts in its report. The version functions cut a string at its first
// space into a number and the driver's own text, which cleanedVendorVersion() then strips of
// brackets or a dash. Nothing here calls OpenGL or keeps state, so each result depends on the
// argument alone.
const auto versionKey = QStringLiteral("version");
const auto vendorVersionKey = QStringLiteral("vendorVersion");

struct Split
{
    QString head;
    QString tail;
};

//! Splits at the first space unless the text starts with it; then the head is all of it.
Split splitAtFirstSpace(const QString &text)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // Covers both no space (-1) and a leading one (0). "4.60 NVIDIA" splits into "4.60" and
    // "NVIDIA".
    if (space < 1)
        return {text, QString()};
    return {text.left(space), text.mid(space + 1)};
}

} // namespace

QString OpenGLStrings::normalizedVendor(const QString &vendor)
{
    if (vendor.startsWith(QLatin1String("Intel ")))
        return QStringLiteral("Intel");
    return vendor;
}

QString OpenGLStrings::normalizedRenderer(const QString &renderer)
{
    QString text = renderer;
    // The marks go first: "Intel(R) HD" matches the prefix "Intel " below only once it reads
    // "Intel HD".
    text.remove(QLatin1String("(R)"), Qt::CaseInsensitive);
    text.remove(QLatin1String("(TM)"), Qt::CaseInsensitive);

    // Tested once each and in this order, so that "Mesa DRI Intel ..." loses both prefixes.
    for (const QLatin1String prefix :
         {QLatin1String("Mesa DRI "), QLatin1String("Mesa "), QLatin1String("Intel "), QLatin1String("NVIDIA ")}) {
        if (text.startsWith(prefix))
            text.remove(0, prefix.size());
    }

    // A trailing "(...)" holds driver details such as the chip generation.
    const qsizetype details = text.indexOf(QLatin1String(" ("));
    // Cuts at the first " (", so "A (B) (C)" becomes "A". Text that doesn't end in a bracket is
    // kept whole.
    if (text.endsWith(QLatin1Char(')')) && details > 0)
        text.truncate(details);

    const QLatin1String engine(" OpenGL Engine");
    if (text.endsWith(engine))
        text.chop(engine.size());

    // Removing a mark that stands between spaces leaves two in a row, which this collapses.
    return text.simplified();
}

// "4.6 (Compatibility Profile) Mesa 23.1.0" gives version "4.6" and vendorVersion "Mesa 23.1.0".
// An empty part adds no key, so an empty string gives an empty map.
QVariantMap OpenGLStrings::desktopVersion(const QString &version)
{
    QVariantMap info;
    const Split parts = splitAtFirstSpace(version);
    if (!parts.tail.isEmpty())
        info.insert(vendorVersionKey, cleanedVendorVersion(parts.tail));
    if (!parts.head.isEmpty())
        info.insert(versionKey, parts.head);
    return info;
}

QVariantMap OpenGLStrings::esVersion(const QString &version)
{
    const QLatin1String prefix("OpenGL ES ");
    // An unrecognised string is kept whole as vendorVersion, so its text still reaches the report.
    if (!version.startsWith(prefix))
        return QVariantMap{{versionKey, QStringLiteral("unknown")}, {vendorVersionKey, version}};

    const Split parts = splitAtFirstSpace(version.mid(prefix.size()));
    QVariantMap info{{versionKey, parts.head}};
    if (!parts.tail.isEmpty())
        info.insert(vendorVersionKey, cleanedVendorVersion(parts.tail));
    return info;
}

QString OpenGLStrings::cleanedVendorVersion(const QString &text)
{
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        return text.mid(1, text.size() - 2);
    // "- Build 27.20" becomes "Build 27.20".
    if (text.startsWith(QLatin1String("- ")))
        return text.mid(2);
    // "(Compatibility Profile) Mesa 23.1.0": the driver's text follows the bracket.
    const qsizetype bracketEnd = text.indexOf(QLatin1String(") "));
    if (text.startsWith(QLatin1Char('(')) && bracketEnd > 0)
        return text.mid(bracketEnd + 2);
    return text;
}

QString OpenGLStrings::desktopGlslVersion(const QString &version)
{
    return splitAtFirstSpace(version).head;
}

QString OpenGLStrings::esGlslVersion(const QString &version)
{
    const QLatin1String prefix("OpenGL ES GLSL ES ");
    // "OpenGL ES GLSL ES 3.20" gives "3.20"; a string without the prefix is returned unchanged.
    if (!version.startsWith(prefix))
        return version;
    return splitAtFirstSpace(version.mid(prefix.size())).head;
}
