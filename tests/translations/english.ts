<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MireloTest</name>
    <message>
        <source>catalog</source>
        <translation>English test catalog</translation>
    </message>
</context>
</TS>
