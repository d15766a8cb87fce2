/*
 * Each recorder holds a process-wide hook, Qt's URL handlers or the message box observer, from
 * construction to destruction, so only one of each kind may live at a time.
 */
#include "DialogRecorders.h"

#include "KelvaneMessageBox.h"

#include <QAbstractButton>
#include <QDesktopServices>

CUrlRecorder::CUrlRecorder() {
    for (const char* pszScheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(pszScheme), this, "OnOpenUrl");
}

CUrlRecorder::~CUrlRecorder() {
    for (const char* pszScheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(pszScheme));
}

void CUrlRecorder::OnOpenUrl(const QUrl& url) {
    m_urls.append(url);
}

CMessageRecorder::CMessageRecorder() {
    CKelvaneMessageBox::SetObserver([this](QMessageBox& box) {
        m_messages.append(
            {box.text(), box.windowTitle(), box.icon(), box.standardButtons(), box.isVisible()});
        // The click comes last, since the box must be recorded while still visible. It needs an OK
        // button.
        box.button(QMessageBox::Ok)->click();
    });
}

CMessageRecorder::~CMessageRecorder() {
    // The observer refers to this object and must not outlive it.
    CKelvaneMessageBox::SetObserver(nullptr);
}

QStringList CMessageRecorder::Texts() const {
    QStringList texts;
    for (const CShownMessage& message : m_messages)
        texts.append(message.strText);
    return texts;
}
