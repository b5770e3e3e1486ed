<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Main</name>
    <message>
        <source>Feedback settings</source>
        <translation>Feedback-Einstellungen</translation>
    </message>
    <message>
        <source>Window size</source>
        <translation>Fenstergröße</translation>
    </message>
    <message>
        <source>The size of the settings window.</source>
        <translation>Die Größe des Einstellungsfensters.</translation>
    </message>
    <message>
        <source>View mode</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>How long each view mode is in use.</source>
        <translation>Wie lange jede Ansicht benutzt wird.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Surveys</source>
        <translation>Umfragen</translation>
    </message>
    <message>
        <source>Sent reports</source>
        <translation>Gesendete Berichte</translation>
    </message>
    <message>
        <source>Nothing has been sent yet.</source>
        <translation>Bisher wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
</TS>
