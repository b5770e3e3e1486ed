// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A feedback settings page declared entirely in QML: the provider with its sources, the
// telemetry mode and survey choices, what the chosen mode shares, and the reports sent.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import org.nordra.mirelo 1.0

ApplicationWindow {
    id: window
    width: 760
    height: 600
    visible: true
    title: qsTr("Feedback settings")

    // A value of the application's own, reported by the property sources below.
    property int viewMode: 0

    Provider {
        id: provider
        productIdentifier: "org.nordra.mirelo.qmlsettings"
        feedbackServer: "https://feedback.example.org/"
        submissionInterval: 7

        ApplicationVersionSource {
            mode: Provider.BasicSystemInformation
        }
        PlatformInfoSource {
        }
        QtVersionSource {
        }
        ScreenInfoSource {
        }
        StartCountSource {
        }
        UsageTimeSource {
        }
        PropertySource {
            sourceId: "windowSize"
            name: qsTr("Window size")
            description: qsTr("The size of the settings window.")
            mode: Provider.DetailedUsageStatistics
            data: ({
                    "width": window.width,
                    "height": window.height
                })
        }
        PropertyRatioSource {
            id: viewModeSource
            sourceId: "viewMode"
            name: qsTr("View mode")
            description: qsTr("How long each view mode is in use.")
            mode: Provider.DetailedUsageStatistics
            object: window
            propertyName: "viewMode"
            Component.onCompleted: {
                addValueMapping(0, "list");
                addValueMapping(1, "grid");
            }
        }

        // Lets the screenshot script show a chosen mode, --preview-mode <mode name>, and
        // send the submission that the mode starts elsewhere, --feedback-server <url>.
        Component.onCompleted: {
            const server = Qt.application.arguments.indexOf("--feedback-server");
            if (server > 0)
                feedbackServer = Qt.application.arguments[server + 1];
            const option = Qt.application.arguments.indexOf("--preview-mode");
            if (option > 0)
                telemetryMode = Provider[Qt.application.arguments[option + 1]];
        }
    }

    FeedbackConfigUiController {
        id: config
        feedbackProvider: provider
    }

    AuditLogUiController {
        id: auditLog
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 12

            GroupBox {
                title: qsTr("Statistics")
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.bottomMargin: 0

                RowLayout {
                    anchors.fill: parent
                    spacing: 16

                    Slider {
                        id: modeSlider
                        orientation: Qt.Vertical
                        from: 0
                        to: Math.max(0, config.telemetryModeCount - 1)
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        Layout.preferredHeight: 140
                        // Read again once the controller knows the offered modes.
                        value: config.telemetryModeCount > 0 ? config.telemetryModeToIndex(provider.telemetryMode) : 0
                        onMoved: provider.telemetryMode = config.telemetryIndexToMode(value)
                    }

                    // A positioner, not a layout: it stacks the wrapped texts by their
                    // heights at the width they get.
                    Column {
                        id: modeTexts
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Label {
                            width: modeTexts.width
                            text: config.telemetryModeName(modeSlider.value)
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                        Label {
                            width: modeTexts.width
                            text: config.telemetryModeDescription(modeSlider.value)
                            wrapMode: Text.Wrap
                        }
                        Label {
                            width: modeTexts.width
                            text: config.telemetryModeDetails(modeSlider.value)
                            textFormat: Text.RichText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            GroupBox {
                title: qsTr("Surveys")
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12

                ColumnLayout {
                    anchors.fill: parent
                    ComboBox {
                        id: surveyChoice
                        Layout.fillWidth: true
                        model: Array.from({
                                "length": config.surveyModeCount
                            }, (_, index) => config.surveyModeDescription(index))
                        currentIndex: config.surveyIntervalToIndex(provider.surveyInterval)
                        onActivated: index => provider.surveyInterval = config.surveyIndexToInterval(index)
                    }
                }
            }

            GroupBox {
                title: qsTr("Sent reports")
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 12

                Column {
                    id: reportColumn
                    anchors.fill: parent
                    spacing: 8

                    RowLayout {
                        width: reportColumn.width
                        ComboBox {
                            id: entryChoice
                            Layout.fillWidth: true
                            enabled: auditLog.hasLogEntries
                            model: auditLog.logEntryModel
                            textRole: "display"
                            valueRole: "data"
                            displayText: auditLog.hasLogEntries ? currentText : qsTr("Nothing has been sent yet.")
                        }
                        Button {
                            text: qsTr("Delete")
                            enabled: auditLog.hasLogEntries
                            onClicked: auditLog.clear()
                        }
                    }
                    Label {
                        // The combo box has no current value until its model is read.
                        readonly property bool chosen: auditLog.hasLogEntries && entryChoice.currentValue !== undefined

                        width: reportColumn.width
                        visible: auditLog.hasLogEntries
                        text: chosen ? auditLog.logEntry(entryChoice.currentValue) : ""
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
