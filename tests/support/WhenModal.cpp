/*
 * Polls every 10 ms for an active modal widget and hands the first one found to the callback,
 * once.
 */
#include "WhenModal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <utility>

void WhenModal(QObject* pOwner, std::function<void(QWidget*)> fn) {
    auto* pPoll = new QTimer(pOwner);
    pPoll->setInterval(10);
    QObject::connect(pPoll, &QTimer::timeout, [pPoll, fn = std::move(fn)] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            // Stopped before fn runs, so that an event loop inside fn can't fire it again.
            pPoll->stop();
            pPoll->deleteLater();
            fn(pModal);
        }
    });
    pPoll->start();
}
