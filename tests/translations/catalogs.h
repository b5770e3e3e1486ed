// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_CATALOGS_H
#define MIRELO_TESTS_CATALOGS_H

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>
#include <QtTest/QTest>

namespace MireloTest {

//! The catalogs' directory in the system data location of the test environment.
inline QString catalogRoot()
{
    return qEnvironmentVariable("XDG_DATA_DIRS") + QLatin1String("/locale/");
}

inline QString catalogPath(const QString &language)
{
    return catalogRoot() + language + QLatin1String("/LC_MESSAGES/mireloprovider6_qt.qm");
}

inline void removeCatalogs()
{
    QDir(catalogRoot()).removeRecursively();
}

/*! Places a catalog for each of \a languages: the library's German or French catalog for
 *  a language tag starting with "de" or "fr", a test catalog for one starting with "en".
 *  A "!" in front places a file that is not a catalog.
 */
inline void placeCatalogs(const QStringList &languages)
{
    for (QString language : languages) {
        const bool broken = language.startsWith(QLatin1Char('!'));
        if (broken)
            language.remove(0, 1);
        const QString path = catalogPath(language);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (broken) {
            QFile file(path);
            QVERIFY(file.open(QFile::WriteOnly));
            file.write("not a catalog\n");
            continue;
        }
        const QString source = language.startsWith(QLatin1String("en"))
                                   ? QStringLiteral(MIRELO_ENGLISH_CATALOG)
                                   : QStringLiteral(MIRELO_CATALOG_DIR "/") + language.left(2)
                                         + QLatin1String("/LC_MESSAGES/mireloprovider6_qt.qm");
        QVERIFY2(QFile::copy(source, path), qPrintable(source));
    }
}

/*! The language tag of the directory a catalog at \a path was placed in, or "library/"
 *  and the tag for one of the catalogs that the library in the build tree finds beside
 *  itself, after the data locations.
 */
inline QString catalogLanguage(const QString &path)
{
    const QString root = catalogRoot();
    if (path.startsWith(root))
        return path.mid(root.size()).section(QLatin1Char('/'), 0, 0);
    const QString libraryRoot = QStringLiteral(MIRELO_CATALOG_DIR "/");
    if (path.startsWith(libraryRoot))
        return QLatin1String("library/") + path.mid(libraryRoot.size()).section(QLatin1Char('/'), 0, 0);
    return path;
}

} // namespace MireloTest

#endif
