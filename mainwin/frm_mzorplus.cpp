// The main window's caption, its window events, and the operations that other
// windows call: the transfer window's config_file_saved, and the dialogs'
// set_tunnel_flag, config_changed and technical_info_text.
#include "mainwin/frm_mzorplus.h"

#include "common/layout.h"
#include "common/tolz_text.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "mainwin/info_ef12.h"
#include "mainwin/startup_rules.h"
#include "platform/env.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTimer>

namespace {

constexpr int kGraphingIntervalMs = 10;

} // namespace

frm_mzorplus::frm_mzorplus(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_mzorplus"));
    layout::set_font(this, QStringLiteral("MS Sans Serif"), 8.25f, 0);
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));

    tmr_graphing = new QTimer(this);
    tmr_graphing->setObjectName(QStringLiteral("tmr_graphing"));
    tmr_graphing->setInterval(kGraphingIntervalMs);
    connect(tmr_graphing, &QTimer::timeout, this, &frm_mzorplus::first_tick);

    slice_timer_ = new QTimer(this);
    slice_timer_->setObjectName(QStringLiteral("slice_timer"));
    slice_timer_->setSingleShot(true);
    connect(slice_timer_, &QTimer::timeout, this, &frm_mzorplus::run_slice);

    make_design_controls();
    make_menus();
    // The design size, which the start-up lays out before the window shows.
    layout::set_width(this, 12000);
    layout::set_height(this, 9000);
    // A new selection, by the user or by the program, queues the task that
    // takes it over.
    connect(cmb_displayed_type, &QComboBox::currentIndexChanged, this,
            [this] { post_task(mainwin::task::kDisplayedType); });

    program_end_ = [] { QCoreApplication::exit(0); };
    previous_services_ = mainwin::install_main_services(this);
    previous_saved_ =
        config_events::set_config_file_saved([this](const QString& fn) { config_file_saved(fn); });
}

frm_mzorplus::~frm_mzorplus() {
    if (mainwin::main_services() == this) mainwin::install_main_services(previous_services_);
    config_events::set_config_file_saved(std::move(previous_saved_));
}

void frm_mzorplus::set_program_end(std::function<void()> end) {
    program_end_ = std::move(end);
}

// ---- Caption and configuration record ---------------------------------------------------

void frm_mzorplus::update_caption() {
    mainwin::startup::CaptionParts p;
    p.program = platform::app::program_base_name();
    p.version = tolz::version_text();
    p.identity_reply = modelzorp::version_reply();
    p.id = szor::comm_id();
    p.port = szor::comm_port();
    p.config_file = config_file_;
    p.config_modified = config_modified_;
    const QString caption = mainwin::startup::main_caption(p);
    if (windowTitle() != caption) setWindowTitle(caption);
}

void frm_mzorplus::config_file_saved(const QString& fn) {
    config_file_ = fn;
    config_modified_ = false;
}

void frm_mzorplus::set_tunnel_flag() {
    tunnel_flag_ = true;
}

void frm_mzorplus::config_changed() {
    config_modified_ = true;
}

QString frm_mzorplus::technical_info_text() {
    return info_ef12::technical_info_text();
}

// ---- Window events ------------------------------------------------------------------------

void frm_mzorplus::closeEvent(QCloseEvent* e) {
    if (query_unload())
        e->ignore();
    else
        e->accept();
}

void frm_mzorplus::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place_menu_bar();
    client->setGeometry(contentsRect());
    // One relayout waiting is enough for any number of resizes.
    if (peek_task() != mainwin::task::kRelayout) post_task(mainwin::task::kRelayout);
}

bool frm_mzorplus::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cb_test && test_box_event(e)) return true;
    // A limit box entered selects its whole text, unless the program is
    // filling the boxes. The selection waits for the click that gave the
    // focus, which would otherwise undo it.
    if (e->type() == QEvent::FocusIn && !fill_flag_) {
        for (QLineEdit* box : txt_graph_limits) {
            if (box == watched) {
                QTimer::singleShot(0, box, [box] { box->setSelection(0, 100); });
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}
