#pragma once

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

// The program keeps its text as byte strings and converts to and from Qt's text only here.

// Text of the program or from the web, for showing. It is UTF-8; bytes that are not (pages
// from the web often are Latin-1) are shown as Latin-1 rather than as replacement characters.
inline QString ToQString(std::string_view str) {
    const QByteArray bytes(str.data(), static_cast<qsizetype>(str.size()));
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        return QString::fromLatin1(bytes);
    return text;
}

// Text the user typed, as UTF-8 bytes.
inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

// A file name, in the file system's own encoding both ways.
inline QString FileNameToQString(const std::string& strPath) {
    return QFile::decodeName(QByteArray::fromStdString(strPath));
}

inline std::string FileNameToStdString(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
