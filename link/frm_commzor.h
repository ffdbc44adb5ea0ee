#pragma once
// The communications set-up dialog: it shows why the connection failed,
// lists the baud rates, parity and data bits, ID letters and the serial ports
// that can be opened now, and stores the user's choice in the communication
// settings. The command layer shows it modally whenever it cannot reach the
// instrument; Continue lets it try again with the stored choice, Abort ends
// the program.
#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class frm_commzor : public QDialog {
    Q_OBJECT
public:
    explicit frm_commzor(QWidget* parent = nullptr);
    ~frm_commzor() override;

    // The program's one set-up dialog, created hidden on first use.
    static frm_commzor& instance();

    // Indexes of the columns of lb_title and ls_list.
    enum Column { kBaudColumn = 0, kParityColumn = 1, kIdColumn = 2, kPortColumn = 3 };

    QLabel* lb_warn;                   // the error text and the checklist
    std::vector<QLabel*> lb_title;     // member 0 made with the form
    std::vector<QListWidget*> ls_list; // member 0 made with the form
    QPushButton* btn_abort;
    QPushButton* btn_continue;

    // Keeps err_str and shows it in lb_warn above the checklist.
    void commzor_err(const QString& err_str);
    const QString& kept_error() const { return err_str_; }

    // The Load steps: layout, lists and the port probe. They run when the
    // dialog is shown after an unload (every button unloads it); tests call
    // them directly too.
    void load();

    // Shows the dialog modally (the caller hides it first) and returns when
    // the user pressed Continue; Abort ends the program.
    void show_modal();

    // The list entry whose text is `text`, selected; none changes nothing.
    static void select_entry(QListWidget* list, const QString& text);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void on_continue();
    void on_abort();
    void fill_port_list();
    // Unloads: the next show runs the Load steps again.
    void unload(int result);

    QString err_str_;
    bool loaded_ = false;
    bool in_modal_ = false;
    bool aborted_ = false;
};
