#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Catches what the desktop would open for "http", "https" and "mailto" while it lives.
class CUrlRecorder : public QObject {
    Q_OBJECT

public:
    CUrlRecorder();
    ~CUrlRecorder() override;

    QList<QUrl> m_urls;

public slots:
    void OnOpenUrl(const QUrl& url);
};

// One message box as it was shown.
struct CShownMessage {
    QString strText;
    QString strTitle;
    QMessageBox::Icon nIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool bVisible = false;
};

// Records every message box the dialogs show and closes it with its OK button.
class CMessageRecorder {
public:
    CMessageRecorder();
    ~CMessageRecorder();

    QList<CShownMessage> m_messages;
    QStringList Texts() const;
};
