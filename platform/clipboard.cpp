/*
 * Reads and writes the system clipboard as plain text, after checking that the application object
 * is a QGuiApplication, because Qt offers its clipboard only when one exists.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::clipboard {

bool set_text(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return false;
    c->clear();
    c->setText(text);
    return true;
}

QString text() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QString();
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

} // namespace platform::clipboard
