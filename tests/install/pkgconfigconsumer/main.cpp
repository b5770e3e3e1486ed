// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Built with nothing but the flags of `pkg-config --cflags --libs MireloWidgets`.

#include <MireloCore/MireloVersion>
#include <MireloCore/Provider>
#include <MireloWidgets/FeedbackConfigWidget>

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Vantora::Provider provider;
    Vantora::FeedbackConfigWidget widget;
    widget.setFeedbackProvider(&provider);
    QTextStream(stdout) << "version " << MIRELO_VERSION_STRING << '\n';
    return widget.isEnabled() ? 0 : 1;
}
