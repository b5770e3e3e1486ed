<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Vantora::ApplicationVersionSource</name>
    <message>
        <source>Application version</source>
        <translation>Version de l&apos;application</translation>
    </message>
    <message>
        <source>The version of the application.</source>
        <translation>La version de l&apos;application.</translation>
    </message>
</context>
<context>
    <name>Vantora::AuditLogBrowserDialog</name>
    <message>
        <source>Submitted Data</source>
        <translation>Données envoyées</translation>
    </message>
    <message>
        <source>Da&amp;ta Submission:</source>
        <translation>&amp;Transmission de données&#xa0;:</translation>
    </message>
    <message>
        <source>Delete Log</source>
        <translation>Supprimer le journal</translation>
    </message>
</context>
<context>
    <name>Vantora::AuditLogUiController</name>
    <message>
        <source>Basic System Information</source>
        <translation>Informations système de base</translation>
    </message>
    <message>
        <source>Basic Usage Statistics</source>
        <translation>Statistiques d&apos;utilisation de base</translation>
    </message>
    <message>
        <source>Detailed System Information</source>
        <translation>Informations système détaillées</translation>
    </message>
    <message>
        <source>Detailed Usage Statistics</source>
        <translation>Statistiques d&apos;utilisation détaillées</translation>
    </message>
    <message>
        <source>Unable to open file %1: %2.</source>
        <translation>Impossible d&apos;ouvrir le fichier %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Category: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</source>
        <translation>Catégorie&#xa0;: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Key: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</source>
        <translation>Clé&#xa0;: &lt;i&gt;%1&lt;/i&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Submitted data: &lt;tt&gt;%1&lt;/tt&gt;&lt;br/&gt;&lt;br/&gt;</source>
        <translation>Données envoyées&#xa0;: &lt;tt&gt;%1&lt;/tt&gt;&lt;br/&gt;&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>Vantora::CompilerInfoSource</name>
    <message>
        <source>Compiler information</source>
        <translation>Informations sur le compilateur</translation>
    </message>
    <message>
        <source>The compiler used to build this application.</source>
        <translation>Le compilateur utilisé pour construire cette application.</translation>
    </message>
</context>
<context>
    <name>Vantora::CpuInfoSource</name>
    <message>
        <source>CPU information</source>
        <translation>Informations sur le processeur</translation>
    </message>
    <message>
        <source>The amount and type of CPUs in the system.</source>
        <translation>Le nombre et le type de processeurs du système.</translation>
    </message>
</context>
<context>
    <name>Vantora::FeedbackConfigDialog</name>
    <message>
        <source>Feedback Settings</source>
        <translation>Paramètres de retour d&apos;information</translation>
    </message>
    <message>
        <source>Contribute!</source>
        <translation>Contribuer&#xa0;!</translation>
    </message>
    <message>
        <source>No, I do not want to contribute.</source>
        <translation>Non, je ne veux pas contribuer.</translation>
    </message>
</context>
<context>
    <name>Vantora::FeedbackConfigUiController</name>
    <message>
        <source>Disabled</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Basic system information</source>
        <translation>Informations système de base</translation>
    </message>
    <message>
        <source>Basic system information and usage statistics</source>
        <translation>Informations système de base et statistiques d&apos;utilisation</translation>
    </message>
    <message>
        <source>Detailed system information and basic usage statistics</source>
        <translation>Informations système détaillées et statistiques d&apos;utilisation de base</translation>
    </message>
    <message>
        <source>Detailed system information and usage statistics</source>
        <translation>Informations système détaillées et statistiques d&apos;utilisation</translation>
    </message>
    <message>
        <source>Don&apos;t share anything</source>
        <translation>Ne rien partager</translation>
    </message>
    <message>
        <source>Share basic system information such as the version of the application and the operating system</source>
        <translation>Partager des informations système de base comme la version de l&apos;application et du système d&apos;exploitation</translation>
    </message>
    <message>
        <source>Share basic system information such as the version of %1 and the operating system</source>
        <translation>Partager des informations système de base comme la version de %1 et du système d&apos;exploitation</translation>
    </message>
    <message>
        <source>Share basic system information and basic statistics on how often you use the application</source>
        <translation>Partager des informations système de base et des statistiques simples sur la fréquence à laquelle vous utilisez l&apos;application</translation>
    </message>
    <message>
        <source>Share basic system information and basic statistics on how often you use %1</source>
        <translation>Partager des informations système de base et des statistiques simples sur la fréquence à laquelle vous utilisez %1</translation>
    </message>
    <message>
        <source>Share basic statistics on how often you use the application, as well as more detailed information about your system</source>
        <translation>Partager des statistiques simples sur la fréquence à laquelle vous utilisez l&apos;application, ainsi que des informations plus détaillées sur votre système</translation>
    </message>
    <message>
        <source>Share basic statistics on how often you use %1, as well as more detailed information about your system</source>
        <translation>Partager des statistiques simples sur la fréquence à laquelle vous utilisez %1, ainsi que des informations plus détaillées sur votre système</translation>
    </message>
    <message>
        <source>Share detailed system information and statistics on how often individual features of the application are used.</source>
        <translation>Partager des informations système détaillées et des statistiques sur la fréquence d&apos;utilisation de chaque fonctionnalité de l&apos;application.</translation>
    </message>
    <message>
        <source>Share detailed system information and statistics on how often individual features of %1 are used.</source>
        <translation>Partager des informations système détaillées et des statistiques sur la fréquence d&apos;utilisation de chaque fonctionnalité de %1.</translation>
    </message>
    <message>
        <source>Don&apos;t participate in usability surveys</source>
        <translation>Ne pas participer aux enquêtes d&apos;utilisabilité</translation>
    </message>
    <message>
        <source>Don&apos;t participate in usability surveys about %1</source>
        <translation>Ne pas participer aux enquêtes d&apos;utilisabilité sur %1</translation>
    </message>
    <message>
        <source>Participate in surveys about the application not more than four times a year</source>
        <translation>Participer aux enquêtes sur l&apos;application au plus quatre fois par an</translation>
    </message>
    <message>
        <source>Participate in surveys about %1 not more than four times a year</source>
        <translation>Participer aux enquêtes sur %1 au plus quatre fois par an</translation>
    </message>
    <message>
        <source>Participate in surveys about the application whenever one is available (they can be deferred or skipped)</source>
        <translation>Participer aux enquêtes sur l&apos;application dès qu&apos;il y en a une (elles peuvent être reportées ou ignorées)</translation>
    </message>
    <message>
        <source>Participate in surveys about %1 whenever one is available (they can be deferred or skipped)</source>
        <translation>Participer aux enquêtes sur %1 dès qu&apos;il y en a une (elles peuvent être reportées ou ignorées)</translation>
    </message>
</context>
<context>
    <name>Vantora::FeedbackConfigWidget</name>
    <message>
        <source>You can help the development of this software by contributing information on how you use it, so the developers can focus on things that matter to you. Contributing this information is optional and entirely anonymous. We never collect your personal data, files you use, websites you visit, or information that could identify you.</source>
        <translation>Vous pouvez aider au développement de ce logiciel en partageant des informations sur la façon dont vous l&apos;utilisez, afin que les développeurs puissent se concentrer sur ce qui compte pour vous. Partager ces informations est facultatif et entièrement anonyme. Nous ne collectons jamais vos données personnelles, les fichiers que vous utilisez, les sites web que vous visitez, ni aucune information permettant de vous identifier.</translation>
    </message>
    <message>
        <source>Contribute Statistics</source>
        <translation>Partager des statistiques</translation>
    </message>
    <message>
        <source>Show the raw data that is going to be shared.</source>
        <translation>Afficher les données brutes qui seront partagées.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;auditLog&quot;&gt;View previously submitted data...&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;auditLog&quot;&gt;Voir les données déjà envoyées…&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Participate in Surveys</source>
        <translation>Participer aux sondages</translation>
    </message>
    <message>
        <source>No data has been sent at this point.</source>
        <translation>Aucune donnée n&apos;a encore été envoyée.</translation>
    </message>
</context>
<context>
    <name>Vantora::LocaleInfoSource</name>
    <message>
        <source>Locale information</source>
        <translation>Informations régionales</translation>
    </message>
    <message>
        <source>The current region and language settings.</source>
        <translation>Les paramètres actuels de région et de langue.</translation>
    </message>
</context>
<context>
    <name>Vantora::NotificationPopup</name>
    <message>
        <source>Help us make this application better!</source>
        <translation>Aidez-nous à améliorer cette application&#xa0;!</translation>
    </message>
    <message>
        <source>You can help us improve this application by sharing statistics and taking part in surveys.</source>
        <translation>Vous pouvez nous aider à améliorer cette application en partageant des statistiques et en participant à des sondages.</translation>
    </message>
    <message>
        <source>Help us make %1 better!</source>
        <translation>Aidez-nous à améliorer %1&#xa0;!</translation>
    </message>
    <message>
        <source>You can help us improve %1 by sharing statistics and taking part in surveys.</source>
        <translation>Vous pouvez nous aider à améliorer %1 en partageant des statistiques et en participant à des sondages.</translation>
    </message>
    <message>
        <source>Contribute…</source>
        <comment>@action:button</comment>
        <translation>Contribuer…</translation>
    </message>
    <message>
        <source>We are looking for your feedback!</source>
        <translation>Votre avis nous intéresse&#xa0;!</translation>
    </message>
    <message>
        <source>We would like a few minutes of your time to provide feedback about this application in a survey.</source>
        <translation>Nous aimerions vous demander quelques minutes pour donner votre avis sur cette application dans un sondage.</translation>
    </message>
    <message>
        <source>We would like a few minutes of your time to provide feedback about %1 in a survey.</source>
        <translation>Nous aimerions vous demander quelques minutes pour donner votre avis sur %1 dans un sondage.</translation>
    </message>
    <message>
        <source>Participate</source>
        <translation>Participer</translation>
    </message>
</context>
<context>
    <name>Vantora::OpenGLInfoSource</name>
    <message>
        <source>OpenGL information</source>
        <translation>Informations OpenGL</translation>
    </message>
    <message>
        <source>Information about type, version and vendor of the OpenGL stack.</source>
        <translation>Informations sur le type, la version et le fournisseur de la pile OpenGL.</translation>
    </message>
</context>
<context>
    <name>Vantora::PlatformInfoSource</name>
    <message>
        <source>Platform information</source>
        <translation>Informations sur la plateforme</translation>
    </message>
    <message>
        <source>Type and version of the operating system.</source>
        <translation>Type et version du système d&apos;exploitation.</translation>
    </message>
</context>
<context>
    <name>Vantora::QPAInfoSource</name>
    <message>
        <source>QPA information</source>
        <translation>Informations QPA</translation>
    </message>
    <message>
        <source>The Qt platform abstraction plugin.</source>
        <translation>Le module d&apos;abstraction de plateforme de Qt.</translation>
    </message>
</context>
<context>
    <name>Vantora::QtVersionSource</name>
    <message>
        <source>Qt version information</source>
        <translation>Informations sur la version de Qt</translation>
    </message>
    <message>
        <source>The Qt version used by this application.</source>
        <translation>La version de Qt utilisée par cette application.</translation>
    </message>
</context>
<context>
    <name>Vantora::ScreenInfoSource</name>
    <message>
        <source>Screen parameters</source>
        <translation>Paramètres des écrans</translation>
    </message>
    <message>
        <source>Size and resolution of all connected screens.</source>
        <translation>Taille et résolution de tous les écrans connectés.</translation>
    </message>
</context>
<context>
    <name>Vantora::StartCountSource</name>
    <message>
        <source>Launches count</source>
        <translation>Nombre de lancements</translation>
    </message>
    <message>
        <source>How often the application has been started.</source>
        <translation>Le nombre de fois où l&apos;application a été lancée.</translation>
    </message>
</context>
<context>
    <name>Vantora::StyleInfoSource</name>
    <message>
        <source>Application style</source>
        <translation>Style de l&apos;application</translation>
    </message>
    <message>
        <source>The widget style used by the application, and information about the used color scheme.</source>
        <translation>Le style de widgets utilisé par l&apos;application, et des informations sur le jeu de couleurs utilisé.</translation>
    </message>
</context>
<context>
    <name>Vantora::UsageTimeSource</name>
    <message>
        <source>Usage time</source>
        <translation>Durée d&apos;utilisation</translation>
    </message>
    <message>
        <source>The total amount of time the application has been used.</source>
        <translation>La durée totale d&apos;utilisation de l&apos;application.</translation>
    </message>
</context>
</TS>
