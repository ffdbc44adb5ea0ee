#pragma once
// The one window of the two configuration copy programs: vrk-fromzorplus
// writes the connected instrument's configuration into a file, vrk-tozorplus
// uploads a file to it. The window's load does all the work: it takes the
// file from the command line (or asks for it), connects, runs the transfer
// with the analog output calibration lines included, reports a stop or an
// error in a warning box, and closes the port. The "Stop" button only marks
// the transfer as interrupted; the transfer runs to its own end. The exit
// status tells scripts whether the whole copy went through.
#include <QString>
#include <QWidget>

class QPushButton;

class frm_zorplus : public QWidget {
    Q_OBJECT
public:
    enum class Direction {
        FromZor, // instrument to file (vrk-fromzorplus)
        ToZor,   // file to instrument (vrk-tozorplus)
    };

    explicit frm_zorplus(Direction direction, QWidget* parent = nullptr);
    ~frm_zorplus() override;

    QPushButton* btn_stop;

    // The load event: everything the program does. The path is the whole
    // command line; an empty one asks with the file dialog.
    void form_load();
    void btn_stop_Click();

    Direction direction() const { return direction_; }
    QString path() const { return path_; }
    QString stop_text() const { return stop_text_; }
    QString result_text() const { return result_text_; }
    // The text of the closing warning box, "" when none is due.
    QString warning_text() const;
    // True only when the whole copy went through: a file was chosen, the
    // transfer ran to its end without an error and nobody pressed Stop.
    bool succeeded() const;
    // The program's exit status: 0 when the copy succeeded, else 1.
    int exit_code() const { return succeeded() ? 0 : 1; }

protected:
    // The close box does nothing while the transfer runs: the transfer
    // cannot be cut short, and its report still has to come.
    void closeEvent(QCloseEvent* e) override;

private:
    Direction direction_;
    bool working_ = false;
    bool transferred_ = false; // the transfer ran and returned
    QString path_;
    QString stop_text_;
    QString result_text_;
};
