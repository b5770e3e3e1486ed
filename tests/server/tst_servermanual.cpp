// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "serverfixtures.h"
#include "testenvironment.h"

#include "cli/command.h"
#include "cli/manualpage.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

QString text(std::string_view view)
{
    // A string_view need not end in a null character, so the size goes along with the pointer.
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// A page that can't be opened comes back as an empty string, which callers catch either directly
// or through the empty sections it leads to.
QString manualPageOfTheBuild()
{
    QFile page(QStringLiteral(MIRELO_SERVER_MANUAL));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

//! The part of \a page from the line \a heading to the next heading of a section or subsection.
QString section(const QString &page, const QString &heading)
{
    // The newlines on both sides make the heading match a whole line, so ".SH CONFIGURATION" is
    // not found in a longer heading that merely starts the same way.
    const qsizetype start = page.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
    if (start < 0)
        return {};
    // The last section of the page has no heading after it and runs to the end.
    qsizetype end = page.size();
    for (const char *next : {"\n.SS ", "\n.SH "}) {
        // The match at start begins with the newline before the heading. Searching from start
        // itself would find a ".SS" heading again as its own end and give a section of length 0.
        const qsizetype found = page.indexOf(QLatin1String(next), start + 1);
        if (found >= 0)
            end = qMin(end, found);
    }
    // The heading line is part of the result, so an empty result means that the heading was not
    // found.
    return page.mid(start, end - start);
}

// Option names go through roffText() because the page holds them in roff's spelling, where a plain
// "--name" need not occur.
QString manualTerm(std::string_view option)
{
    return text(roffText("--" + std::string(option)));
}

} // namespace

// The manual page and every help describe each option of each command: both are made
// from the options' definitions, and these tests hold any new option to that.
class tst_ServerManual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyOptionOfEveryCommandIsInTheManual_data()
    {
        // A row carries only the position of its command, so the rows and the test rely on
        // commands() keeping the same order between calls.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < commands().size(); ++i)
            QTest::addRow("%s", qPrintable(text(commands()[i]->name))) << int(i);
    }
    void everyOptionOfEveryCommandIsInTheManual()
    {
        QFETCH(int, index);
        const Command &command = *commands()[std::size_t(index)];
        const QString page = manualPageOfTheBuild();
        QVERIFY2(!page.isEmpty(), MIRELO_SERVER_MANUAL " was not made");
        const QString own = section(page, QStringLiteral(".SS \"%1\"").arg(text(command.name)));
        QVERIFY2(!own.isEmpty(), qPrintable(text(command.name)));
        for (const Option &option : command.options)
            QVERIFY2(own.contains(manualTerm(option.name)), qPrintable(text(option.name)));
        // This section needs no check of its own for being empty: the first common option looked
        // up in it would fail.
        const QString common = section(page, QStringLiteral(".SH \"OPTIONS OF EVERY COMMAND\""));
        for (const Option &option : commonOptions())
            QVERIFY2(common.contains(manualTerm(option.name)), qPrintable(text(option.name)));
    }

    void everySettingIsInTheManual()
    {
        const QString page = manualPageOfTheBuild();
        const QString configuration = section(page, QStringLiteral(".SH CONFIGURATION"));
        const QString environment = section(page, QStringLiteral(".SH ENVIRONMENT"));
        // An unreadable page fails here as well, since section() finds no heading in an empty
        // string.
        QVERIFY(!configuration.isEmpty() && !environment.isEmpty());
        for (const Option &option : settings()) {
            // With " =" behind the name, a mere mention of the setting in running text does not
            // count as its entry.
            QVERIFY2(configuration.contains(text(roffText(std::string(option.name) + " ="))),
                     qPrintable(text(option.name)));
            QVERIFY2(environment.contains(text(roffText(environmentName(option.name)))), qPrintable(text(option.name)));
        }
        // The loop covers only names derived from settings(), so this variable is checked by its
        // literal name.
        QVERIFY(environment.contains(QLatin1String("MIRELO_CONFIG")));
    }

    // groff finds nothing to warn about, which also catches text it would take for a request.
    void manualIsCleanRoff()
    {
        const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
        if (groff.isEmpty())
            QSKIP("groff is not installed");
        // -ww turns on all warnings and -z suppresses the formatted output. Warnings go to
        // standard error and need not change the exit code, hence the separate check that nothing
        // was written there.
        const CommandResult result = runProgram(groff, {QStringLiteral("-man"), QStringLiteral("-ww"),
                                                        QStringLiteral("-z"), QStringLiteral(MIRELO_SERVER_MANUAL)});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
    }

    void everyOptionIsInItsHelp_data() { everyOptionOfEveryCommandIsInTheManual_data(); }
    void everyOptionIsInItsHelp()
    {
        QFETCH(int, index);
        const Command &command = *commands()[std::size_t(index)];
        // A command's name may be several words, which the program takes as separate arguments, so
        // the name is split at its spaces.
        const CommandResult result =
            runServerCommand(text(command.name).split(QLatin1Char(' ')) + QStringList{QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        const QString help = QString::fromUtf8(result.out);
        QVERIFY(help.startsWith(QLatin1String("Usage: mirelo-server ") + text(command.name)));
        // Taking addresses avoids copying the lists. It needs commonOptions() to return a
        // reference to the same type as command.options.
        for (const auto *options : {&command.options, &commonOptions()}) {
            for (const Option &option : *options)
                QVERIFY2(help.contains(QLatin1String("  --") + text(option.name)), qPrintable(text(option.name)));
        }
        for (const QString &line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    void programHelpListsEveryCommand()
    {
        const CommandResult result = runServerCommand({QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        const QString help = QString::fromUtf8(result.out);
        // The newline and indent tie the name to the start of a line in the list, so its
        // appearance within a sentence is not enough.
        for (const Command *command : commands())
            QVERIFY2(help.contains(QLatin1String("\n  ") + text(command->name)), qPrintable(text(command->name)));
        for (const QString &line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
};

MIRELO_TEST_MAIN(tst_ServerManual)
#include "tst_servermanual.moc"
