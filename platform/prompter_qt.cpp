/*
 * Shows the program's questions as modal Qt dialogs over the active window and translates the
 * outcome into the prompter's answer types. Each dialog is built from its request, run to its end
 * and discarded, so no state passes from one question to the next. A cancelled file or input
 * dialog gives an empty optional, while a closed message box gives the escape answer of its
 * buttons. The suite's own message box is not drawn here but left to the caller.
 */
#include "platform/prompter_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {
namespace {

// "*.*" is the Windows way of saying every file, names without a dot
// included: while a filter with it is chosen, the dialog's list also takes
// every other name.
void widen_every_file_filter(QFileDialog& dlg) {
    // Adds "*" beside the existing patterns instead of replacing them. With "*.*" alone, a file
    // named "README" would not match; with "*" it does. The check for "*" keeps repeated calls
    // from adding it twice.
    const auto widen = [&dlg](const QString& filter) {
        if (!filter.contains(QLatin1String("*.*"))) return;
        for (QFileSystemModel* model : dlg.findChildren<QFileSystemModel*>()) {
            QStringList names = model->nameFilters();
            if (!names.contains(QStringLiteral("*"))) {
                names << QStringLiteral("*");
                model->setNameFilters(names);
            }
        }
    };
    // Choosing a filter gives the model new patterns, so the widening must be repeated after each
    // choice. The direct call below covers the filter that is selected before the user touches
    // anything.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, widen);
    widen(dlg.selectedNameFilter());
}

QString title_or_default(const QString& title) {
    if (!title.isEmpty()) return title;
    return QCoreApplication::applicationName();
}

} // namespace

MsgAnswer QtPrompter::message_box(const MessageRequest& req) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title_or_default(req.title));
    box.setText(req.text);
    // Without this, Qt guesses the format, and a text that looks like markup would be shown as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    switch (req.icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QMessageBox::StandardButtons buttons;
    // These starting values serve the sets with an OK button; the other cases replace both. The
    // escape button of each set must agree with escape_answer, which answers for the same sets
    // elsewhere.
    QMessageBox::StandardButton def = QMessageBox::Ok;
    QMessageBox::StandardButton esc = QMessageBox::Ok;
    switch (req.buttons) {
    case MsgButtons::Ok:
        buttons = QMessageBox::Ok;
        break;
    case MsgButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        esc = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        def = QMessageBox::Yes;
        esc = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        def = QMessageBox::Yes;
        esc = QMessageBox::Cancel;
        break;
    case MsgButtons::RetryCancel:
        buttons = QMessageBox::Retry | QMessageBox::Cancel;
        def = QMessageBox::Retry;
        esc = QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        def = QMessageBox::Abort;
        esc = QMessageBox::Ignore;
        break;
    }
    // The buttons must be in the box first, because the default and escape buttons are looked up
    // among those it already has.
    box.setStandardButtons(buttons);
    box.setDefaultButton(def);
    box.setEscapeButton(esc);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    // Cancel arrives here too: every set that has a Cancel button also has Cancel as its escape
    // answer.
    default:
        break;
    }
    // Closed by the window manager: the box's escape answer.
    return escape_answer(req.buttons);
}

std::optional<int> QtPrompter::gmb(const GmbRequest&) {
    // Nothing is asked here; the empty result tells the caller to show the box itself.
    return std::nullopt;
}

std::optional<QString> QtPrompter::file_dialog(const FileDialogRequest& req) {
    QFileDialog dlg(QApplication::activeWindow(), req.title, req.initial_dir);
    // Each entry shows its display text as given ("All Files (*.*)" too);
    // the dialog reads the patterns from its last parentheses.
    QStringList filters;
    for (const auto& f : req.filters)
        filters << f.first;
    dlg.setNameFilters(filters);
    // Called after the filters are set, because it reads the currently selected one.
    widen_every_file_filter(dlg);
    if (req.kind == FileDialogRequest::Kind::Save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before replacing a file unless told not to, so the option is needed only when
        // the request wants no question.
        if (!req.overwrite_prompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile lets the user type the name of a file that does not exist yet, even when
        // opening.
        dlg.setFileMode(req.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!req.default_suffix.isEmpty()) {
        QString suffix = req.default_suffix;
        // Qt takes the suffix without its dot: ".zorp" becomes "zorp". A suffix with a wildcard,
        // such as ".*", is not set, since it would be appended to the typed name literally.
        if (suffix.startsWith(u'.')) suffix.remove(0, 1);
        if (!suffix.contains(u'*') && !suffix.contains(u'?')) dlg.setDefaultSuffix(suffix);
    }
    // A name of blanks only leaves the dialog without a preselected file.
    if (!req.initial_name.trimmed().isEmpty()) dlg.selectFile(req.initial_name.trimmed());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> QtPrompter::input_box(const InputBoxRequest& req) {
    // The flag separates Cancel from an empty text confirmed with OK; the returned string is empty
    // in both cases.
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title_or_default(req.title), req.prompt,
                              QLineEdit::Normal, req.default_text, &ok);
    if (!ok) return std::nullopt;
    return text;
}

} // namespace platform
