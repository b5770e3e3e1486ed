<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Vantora::ApplicationVersionSource</name>
    <message>
        <source>Application version</source>
        <translation>Anwendungsversion</translation>
    </message>
    <message>
        <source>The version of the application.</source>
        <translation>Die Version der Anwendung.</translation>
    </message>
</context>
<context>
    <name>Vantora::AuditLogUiController</name>
    <message>
        <source>Basic System Information</source>
        <translation>Grundlegende Systeminformationen</translation>
    </message>
    <message>
        <source>Basic Usage Statistics</source>
        <translation>Grundlegende Nutzungsstatistiken</translation>
    </message>
    <message>
        <source>Detailed System Information</source>
        <translation>Detaillierte Systeminformationen</translation>
    </message>
    <message>
        <source>Detailed Usage Statistics</source>
        <translation>Detaillierte Nutzungsstatistiken</translation>
    </message>
    <message>
        <source>Unable to open file %1: %2.</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>Category: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</source>
        <translation>Kategorie: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Key: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</source>
        <translation>Schlüssel: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Submitted data: &lt;tt&gt;%1&lt;/tt&gt;&lt;br/&gt;&lt;br/&gt;</source>
        <translation>Übermittelte Daten: &lt;tt&gt;%1&lt;/tt&gt;&lt;br/&gt;&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>Vantora::CompilerInfoSource</name>
    <message>
        <source>Compiler information</source>
        <translation>Compilerinformationen</translation>
    </message>
    <message>
        <source>The compiler used to build this application.</source>
        <translation>Der Compiler, mit dem diese Anwendung erstellt wurde.</translation>
    </message>
</context>
<context>
    <name>Vantora::CpuInfoSource</name>
    <message>
        <source>CPU information</source>
        <translation>CPU-Informationen</translation>
    </message>
    <message>
        <source>The amount and type of CPUs in the system.</source>
        <translation>Anzahl und Typ der CPUs im System.</translation>
    </message>
</context>
<context>
    <name>Vantora::FeedbackConfigUiController</name>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Basic system information</source>
        <translation>Grundlegende Systeminformationen</translation>
    </message>
    <message>
        <source>Basic system information and usage statistics</source>
        <translation>Grundlegende Systeminformationen und Nutzungsstatistiken</translation>
    </message>
    <message>
        <source>Detailed system information and basic usage statistics</source>
        <translation>Detaillierte Systeminformationen und grundlegende Nutzungsstatistiken</translation>
    </message>
    <message>
        <source>Detailed system information and usage statistics</source>
        <translation>Detaillierte Systeminformationen und Nutzungsstatistiken</translation>
    </message>
    <message>
        <source>Don't share anything</source>
        <translation>Nichts teilen</translation>
    </message>
    <message>
        <source>Share basic system information such as the version of the application and the operating system</source>
        <translation>Grundlegende Systeminformationen wie die Version der Anwendung und des Betriebssystems teilen</translation>
    </message>
    <message>
        <source>Share basic system information such as the version of %1 and and the operating system</source>
        <translation>Grundlegende Systeminformationen wie die Version von %1 und des Betriebssystems teilen</translation>
    </message>
    <message>
        <source>Share basic system information and basic statistics on how often you use the application</source>
        <translation>Grundlegende Systeminformationen und einfache Statistiken darüber teilen, wie oft Sie die Anwendung verwenden</translation>
    </message>
    <message>
        <source>Share basic system information and basic statistics on how often you use %1</source>
        <translation>Grundlegende Systeminformationen und einfache Statistiken darüber teilen, wie oft Sie %1 verwenden</translation>
    </message>
    <message>
        <source>Share basic statistics on how often you use the application, as well as more detailed information about your system</source>
        <translation>Einfache Statistiken darüber, wie oft Sie die Anwendung verwenden, sowie detailliertere Informationen über Ihr System teilen</translation>
    </message>
    <message>
        <source>Share basic statistics on how often you use %1, as well as more detailed information about your system</source>
        <translation>Einfache Statistiken darüber, wie oft Sie %1 verwenden, sowie detailliertere Informationen über Ihr System teilen</translation>
    </message>
    <message>
        <source>Share detailed system information and statistics on how often individual features of the application are used.</source>
        <translation>Detaillierte Systeminformationen und Statistiken darüber teilen, wie oft einzelne Funktionen der Anwendung verwendet werden.</translation>
    </message>
    <message>
        <source>Share detailed system information and statistics on how often individual features of %1 are used.</source>
        <translation>Detaillierte Systeminformationen und Statistiken darüber teilen, wie oft einzelne Funktionen von %1 verwendet werden.</translation>
    </message>
    <message>
        <source>Don't participate in usability surveys</source>
        <translation>Nicht an Umfragen zur Benutzerfreundlichkeit teilnehmen</translation>
    </message>
    <message>
        <source>Don't participate in usability surveys about %1</source>
        <translation>Nicht an Umfragen zur Benutzerfreundlichkeit von %1 teilnehmen</translation>
    </message>
    <message>
        <source>Participate in surveys about the application not more than four times a year</source>
        <translation>Höchstens viermal im Jahr an Umfragen zur Anwendung teilnehmen</translation>
    </message>
    <message>
        <source>Participate in surveys about %1 not more than four times a year</source>
        <translation>Höchstens viermal im Jahr an Umfragen zu %1 teilnehmen</translation>
    </message>
    <message>
        <source>Participate in surveys about the application whenever one is available (they can be deferred or skipped)</source>
        <translation>An jeder verfügbaren Umfrage zur Anwendung teilnehmen (Umfragen können verschoben oder übersprungen werden)</translation>
    </message>
    <message>
        <source>Participate in surveys about %1 whenever one is available (they can be deferred or skipped)</source>
        <translation>An jeder verfügbaren Umfrage zu %1 teilnehmen (Umfragen können verschoben oder übersprungen werden)</translation>
    </message>
</context>
<context>
    <name>Vantora::LocaleInfoSource</name>
    <message>
        <source>Locale information</source>
        <translation>Gebietsschema-Informationen</translation>
    </message>
    <message>
        <source>The current region and language settings.</source>
        <translation>Die aktuellen Regions- und Spracheinstellungen.</translation>
    </message>
</context>
<context>
    <name>Vantora::OpenGLInfoSource</name>
    <message>
        <source>OpenGL information</source>
        <translation>OpenGL-Informationen</translation>
    </message>
    <message>
        <source>Information about type, version and vendor of the OpenGL stack.</source>
        <translation>Informationen über Typ, Version und Hersteller des OpenGL-Stacks.</translation>
    </message>
</context>
<context>
    <name>Vantora::PlatformInfoSource</name>
    <message>
        <source>Platform information</source>
        <translation>Plattforminformationen</translation>
    </message>
    <message>
        <source>Type and version of the operating system.</source>
        <translation>Typ und Version des Betriebssystems.</translation>
    </message>
</context>
<context>
    <name>Vantora::QPAInfoSource</name>
    <message>
        <source>QPA information</source>
        <translation>QPA-Informationen</translation>
    </message>
    <message>
        <source>The Qt platform abstraction plugin.</source>
        <translation>Das Qt-Plattformabstraktions-Plugin.</translation>
    </message>
</context>
<context>
    <name>Vantora::QtVersionSource</name>
    <message>
        <source>Qt version information</source>
        <translation>Qt-Versionsinformationen</translation>
    </message>
    <message>
        <source>The Qt version used by this application.</source>
        <translation>Die von dieser Anwendung verwendete Qt-Version.</translation>
    </message>
</context>
<context>
    <name>Vantora::ScreenInfoSource</name>
    <message>
        <source>Screen parameters</source>
        <translation>Bildschirmparameter</translation>
    </message>
    <message>
        <source>Size and resolution of all connected screens.</source>
        <translation>Größe und Auflösung aller angeschlossenen Bildschirme.</translation>
    </message>
</context>
<context>
    <name>Vantora::StartCountSource</name>
    <message>
        <source>Launches count</source>
        <translation>Anzahl der Starts</translation>
    </message>
    <message>
        <source>How often the application has been started.</source>
        <translation>Wie oft die Anwendung gestartet wurde.</translation>
    </message>
</context>
<context>
    <name>Vantora::UsageTimeSource</name>
    <message>
        <source>Usage time</source>
        <translation>Nutzungsdauer</translation>
    </message>
    <message>
        <source>The total amount of time the application has been used.</source>
        <translation>Die Gesamtdauer, die die Anwendung verwendet wurde.</translation>
    </message>
</context>
</TS>