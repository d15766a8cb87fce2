#pragma once

#include <functional>

class QObject;
class QWidget;

// Runs fn on the next modal dialog once it is up, from inside its own event loop. The poll
// timer is a child of pOwner, so that it goes with it if no dialog ever comes.
void WhenModal(QObject* pOwner, std::function<void(QWidget*)> fn);
