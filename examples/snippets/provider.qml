// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT
import QtQml
import org.nordra.mirelo 1.0

QtObject {
    id: page

    property int viewMode: 0

    //! [provider]
    property Provider provider: Provider {
        productIdentifier: "org.example.editor"
        feedbackServer: "https://feedback.example.org/"
        submissionInterval: 7
        applicationStartsUntilEncouragement: 5

        // Handed to the provider in document order; it owns them from then on.
        StartCountSource {
        }
        UsageTimeSource {
        }
        ScreenInfoSource {
            mode: Provider.BasicSystemInformation
        }
        PropertySource {
            sourceId: "documents"
            description: "How many documents are open."
            data: ({
                    "open": 3
                })
        }
        PropertyRatioSource {
            sourceId: "viewMode"
            description: "How long each view mode is in use."
            object: page
            propertyName: "viewMode"
            Component.onCompleted: addValueMapping(0, "list")
        }

        onSurveyAvailable: survey => console.log("survey offered at", survey.url)
        onShowEncouragementMessage: console.log("time to invite the user")
    }
    //! [provider]

    //! [controllers]
    property FeedbackConfigUiController config: FeedbackConfigUiController {
        feedbackProvider: page.provider
    }
    property AuditLogUiController auditLog: AuditLogUiController {
    }

    function describeModes() {
        for (let i = 0; i < config.telemetryModeCount; ++i)
            console.log(config.telemetryModeName(i), "-", config.telemetryModeDescription(i));
        console.log("reports sent so far:", auditLog.hasLogEntries);
    }

    //! [controllers]
    Component.onCompleted: describeModes()
}
