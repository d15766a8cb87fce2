/*
 * Checks that a document's file can be opened for reading and keeps the previous path when it
 * cannot, since the path is stored last.
 */
#include "KelvaneDoc.h"

#include "QtText.h"

#include <QDataStream>
#include <QFile>

bool CKelvaneDoc::OnNewDocument() {
    m_strPathName.clear();
    return true;
}

bool CKelvaneDoc::OnOpenDocument(const std::string& strPathName) {
    QFile file(FileNameToQString(strPathName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream ar(&file);
    Serialize(ar);
    m_strPathName = strPathName;
    return true;
}

void CKelvaneDoc::Serialize(QDataStream& /*ar*/) {}
