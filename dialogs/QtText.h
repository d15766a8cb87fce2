#pragma once

#include <QString>

#include <string>

// The one crossing between the program's byte strings and Qt's text. Bytes that are not
// UTF-8 (pages from the web often are Latin-1) are shown as Latin-1 rather than as
// replacement characters.
inline QString ToQString(const std::string& str) {
    const QByteArray bytes = QByteArray::fromStdString(str);
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        return QString::fromLatin1(bytes);
    return text;
}

inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}
