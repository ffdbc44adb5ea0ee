#pragma once
// The configuration sheet, the main window of vrk-printzorplus: one page
// with the channel grid, the system options and a calibration block per
// channel, filled from a configuration file, and the program shell around it
// (command line, File menu, printing, the Logic I/O menu). The page shows a
// ConfigSheet; the window itself reads no word.
#include "printsheet/config_sheet.h"

#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;

class frm_printzorplus_init : public QWidget {
    Q_OBJECT
public:
    explicit frm_printzorplus_init(QWidget* parent = nullptr);
    ~frm_printzorplus_init() override;

    // Menus and the start-up timer.
    QMenuBar* menu_bar;
    QMenu* mn_main;
    std::vector<QAction*> mn_file; // New, Print, separator, Exit
    QAction* mn_io;
    QTimer* tmr_timer;

    // The page: the client area below the menu bar, which is what prints.
    QWidget* page;
    QLabel* lb_filename;
    QLabel* lb_junk;
    std::vector<QLabel*> lb_chn_header; // 3
    std::vector<QLabel*> lb_chn_title;  // 16
    std::vector<QLabel*> lb_chn_value;  // 48: row * 3 + channel - 1
    QLabel* lb_sys_header;
    std::vector<QLabel*> lb_sys_title;  // 16
    std::vector<QLabel*> lb_sys_value;  // 16
    std::vector<QLabel*> lb_cal_header; // 3
    std::vector<QLabel*> lb_cal_title;  // 39: (channel - 1) * 13 + row
    std::vector<QLabel*> lb_cal_value;  // 39
    std::vector<QWidget*> ln_line;      // 0 system column, 1-3 calibration blocks, 4 spare
    QLabel* lb_version;
    QLabel* lb_default_io;

    // Shows the window and starts the one-shot timer whose first tick reads
    // the command line.
    void form_load();
    // The timer's tick: the command line's file, shown, or printed and the
    // program ended.
    void tmr_timer_Timer();

    // Shows the file, or lets the user choose one when the path is empty.
    void load_configuration(const QString& path);
    // Clears the page and fills it from the state's file.
    void parse_configuration();
    // The logic I/O sheet, modal over this window.
    void show_io_sheet();
    void mn_file_Click(int index);
    void mn_io_Click();
    // Prints the sheet and, when logic I/O is in use, the logic I/O sheet;
    // false after a message when nothing or not everything was printed.
    bool print_configuration();

    const printsheet::ConfigSheet& sheet() const { return sheet_; }
    bool no_logic_io() const { return sheet_.no_logic_io; }
    // 0 once the "-p" run printed a file's sheets, or after the user closed
    // the window; 1 when the run printed nothing or no file was read.
    int exit_code() const { return exit_code_; }

signals:
    // The window closed; the program ends with the code.
    void finished(int code);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build_page();
    void render_sheet();
    void place_divider(QWidget* line, const QLabel* top_label, const QLabel* bottom_label);

    printsheet::ConfigSheet sheet_;
    int exit_code_ = 0;
    bool file_read_ = false; // the page shows a file that could be read
};
