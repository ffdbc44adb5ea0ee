#include "busmon/frm_id.h"

#include "busmon/demobuszor_bas.h"
#include "common/layout.h"
#include "common/list_choice.h"
#include "common/tolz_text.h"
#include "link/modelzorp.h"
#include "platform/prompter.h"
#include "platform/twips.h"

#include <QListWidget>
#include <QPushButton>

namespace tw = platform::twips;

namespace {

constexpr double kVrTimeoutS = 0.5;
constexpr Integer kVrTries = 1;

template <class W> void place(W* w, double left, double top, double width, double height) {
    layout::set_left(w, left);
    layout::set_top(w, top);
    layout::set_width(w, width);
    layout::set_height(w, height);
}

} // namespace

frm_id::frm_id(const QString& id_string, bool delete_id, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_id"));
    setModal(true);
    layout::set_font(this, platform::fonts::kFormFont);
    ls_id = new QListWidget(this);
    ls_id->setObjectName(QStringLiteral("ls_id"));
    place(ls_id, 60, 60, 975, 1740);
    btn_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setAutoDefault(false);
    place(btn_cancel, 1260, 1440, 1095, 435);
    tw::resize_window(this, QSize(tw::to_pixels_x(2430), tw::to_pixels_y(1980)));
    tw::set_no_control_box(this);
    tw::set_fixed_border(this);

    delete_id_ = delete_id;
    loading_ = true;
    new_id_.clear();
    if (delete_id) {
        setWindowTitle(QStringLiteral("Delete Zor Id"));
        for (const QChar c : id_string)
            ls_id->addItem(QString(c));
    } else {
        setWindowTitle(QStringLiteral("Add Zor Id"));
        // Each free upper-case letter once; a lower-case letter in the
        // string does not take its upper-case form.
        for (Integer i = 0; i < 26; ++i) {
            const QString letter = tolz::index_letter(i);
            if (!id_string.contains(letter, Qt::CaseSensitive)) ls_id->addItem(letter);
        }
    }
    if (ls_id->count() > 0) ls_id->setCurrentRow(0);
    loading_ = false;

    // A click checks the entry clicked, a selection moved with the keyboard
    // the entry it moved to.
    list_choice::on_chosen(ls_id, this, [this](int row) { ls_id_Click(row); });
    connect(btn_cancel, &QPushButton::clicked, this, &frm_id::btn_cancel_Click);
    layout::centre_on_screen(this);
}

frm_id::~frm_id() = default;

void frm_id::ls_id_Click(int row) {
    if (loading_ || cancelled_ || row < 0 || row >= ls_id->count()) return;
    // One question on the line at a time: a pick made while an instrument is
    // being asked waits for the answer.
    if (checking_) {
        deferred_row_ = row;
        return;
    }
    new_id_ = ls_id->item(row)->text();
    if (delete_id_) {
        accept();
        return;
    }
    checking_ = true;
    const QString reply =
        modelzorp::query_repeat(QStringLiteral("VR"), kVrTimeoutS, kVrTries, new_id_);
    checking_ = false;
    if (cancelled_) {
        new_id_.clear();
        return;
    }
    if (!reply.isEmpty()) {
        accept();
        return;
    }
    platform::MessageRequest req;
    req.text = QStringLiteral("Can't communicate with the Zor whose id is ") + new_id_;
    req.title = demobuszor_bas::kMessageTitle;
    platform::prompter().message_box(req);
    new_id_.clear();
    const int deferred = deferred_row_;
    deferred_row_ = -1;
    if (deferred >= 0 && deferred != row) ls_id_Click(deferred);
}

void frm_id::btn_cancel_Click() {
    reject();
}

void frm_id::reject() {
    cancelled_ = true;
    new_id_.clear();
    QDialog::reject();
}
