# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT

# Run with -DINPUT and -DOUTPUT. qmlplugindump writes the type description in Qt 5's terms:
# revision 0 for the 1.0 exports and QML's names of value types. Qt 6's tools expect the
# revision of the export (1.0 is 256) and the C++ names.
file(READ ${INPUT} types)
string(REPLACE "exportMetaObjectRevisions: [0]" "exportMetaObjectRevisions: [256]" types "${types}")
foreach(pair "string=QString" "url=QUrl" "var=QVariant")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 qml_name)
    list(GET pair 1 cpp_name)
    string(REPLACE "type: \"${qml_name}\"" "type: \"${cpp_name}\"" types "${types}")
endforeach()
file(WRITE ${OUTPUT} "${types}")
