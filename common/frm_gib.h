#pragma once
// The window of the suite's message box (see common/gib.h): it keeps the
// parameters of one box, lays out its text and buttons by itself, runs the
// count-down or the endless bar, and stores the index of the clicked button.
#include "common/gib_buttons.h"
#include "common/types.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QFrame;
class QPushButton;
class QTextEdit;
class QTimer;

class frm_gib : public QDialog {
    Q_OBJECT
public:
    explicit frm_gib(QWidget* parent = nullptr);
    ~frm_gib() override;

    QTextEdit* txt_mssga;              // the prompt
    QTextEdit* txt_mssgb;              // the prompt when it scrolls
    QFrame* pic_timeline;              // the count-down or endless bar
    QTimer* gibTimer1;                 // ticks of the bar
    std::vector<QPushButton*> btn_arr; // member 0 made with the window

    // Prepares and stores the parameters of the box.
    void gmb_init(const QString& prompt_text, const QString& pipe_delimited_button_text,
                  Long window_style, const QString& window_title, const QString& font_name,
                  double wait_time_sec, Long min_font_size, Long max_font_size);
    // The stored result: the clicked button's index, 0 after a count-down, -1 otherwise.
    Integer gmb_ret() const { return result_; }

    // Builds the box from the stored parameters: font size, text, buttons,
    // bar, size and place on the screen.
    void build_box();
    // Hides the box and stops its timer (the module's gmb_unload calls it).
    void take_down();

    // Makes this window the module's box (common_ui::install calls it).
    static void install_box_window();

    // What the box was built with, for its callers and tests.
    const QString& prompt() const { return text_; }
    Long style() const { return style_; }
    Long tenths() const { return tenths_; }
    Long font_size() const { return font_size_; }
    Integer button_count() const { return button_count_; }
    Integer focus_index() const { return focus_index_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    bool text_scrolls() const { return scrolls_; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    // Sizes of the box's parts in one font, in twips.
    struct Measures {
        double h = 0;          // button height
        double wb = 0;         // the widest row of buttons
        double r = 0;          // the band of button rows
        double tw = 0, th = 0; // the text
        std::vector<double> row_widths;
    };
    // The steps of build_box.
    void make_buttons();
    Measures measure(const QFont& f) const;
    QFont font_at(Long size) const;
    Long choose_font_size() const;
    // Sizes the text box and the window; gives the text box's width W_t.
    double size_text_box(const Measures& m);
    // Colours of the scheme: the window's palette and the text's.
    void apply_colours();
    void place_buttons(const Measures& m, double w_t);
    void start_bar(const Measures& m);

    void show_scrolling_text();
    void focus_usable_button();
    void final_fit();
    void on_tick();
    void on_click(int index);
    // Takes this box down through the module when it is the box in use.
    void take_down_now();
    // True when the user has no button to close the box with.
    bool nothing_closes_it() const;

    Integer result_ = -1;
    QString text_;
    QString buttons_;
    QString title_;
    Long style_ = 0;
    Integer focus_index_ = 0;
    QString font_name_;
    Long tenths_ = 0;
    Long min_font_ = 6;
    Long max_font_ = 36;
    Single phase_ = 0;
    double position_ = 0;
    double step_ = 0;
    Integer button_count_ = 0;

    double gap_ = 60;
    gib::GmbButtonList list_;
    std::vector<double> row_tops_;

    Long font_size_ = 0;
    bool built_ = false;
    bool fitting_ = false;
    bool scrolls_ = false;
    QPushButton* cancel_button_ = nullptr;
};
