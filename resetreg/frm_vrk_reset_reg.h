#pragma once
// The settings cleaner's window: one check box for every stored settings
// section of the maker's programs (a fixed list of application names, their
// "-"/"_" and "VRK" variants and their per-port forms, against a fixed list
// of section names), and a button that deletes the ticked sections, says
// which of them could not be deleted (their file could not be written), and
// lists what remains. When nothing is stored the program says so and ends.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QMenuBar;
class QPushButton;

class frm_vrk_reset_reg : public QWidget {
    Q_OBJECT
public:
    explicit frm_vrk_reset_reg(QWidget* parent = nullptr);
    ~frm_vrk_reset_reg() override;

    // The application list and the section list as the window splits them:
    // names separated by "|", with a closing "|".
    static const QString& application_list_text();
    static const QString& section_list_text();
    // The application names probed for one name of the list and one port
    // number j (0 to 16), in probing order: at j = 0 the name itself and its
    // variants, then, for every j, the name's per-port form.
    static QStringList probe_applications(const QString& app, int j);
    // Highest port number of the per-port forms.
    static constexpr int kLastPort = 16;
    // Boxes in one column.
    static constexpr int kColumnRows = 20;

    // The window's controls, named as the user's window was designed.
    std::vector<QCheckBox*> cb_reg;    // member 0 made with the window
    std::vector<QPushButton*> btn_cmd; // 0 "Cancel / Exit"; 1 made at load
    QMenuBar* menu_bar;
    QMenu* mn_select_main;
    std::vector<QAction*> mn_select; // "Select All", "Select None", "Invert Selection"
    QWidget* client;                 // the drawing area below the menu bar

    // Load: buttons, caption, the lists, and the first scan. Ends the program
    // when nothing is stored.
    void form_load();
    void btn_cmd_Click(int index);
    void mn_select_Click(int index);

    // The number of boxes listed now.
    int listed_count() const { return listed_; }
    // The boxes listed now, in scan order.
    std::vector<QCheckBox*> listed_boxes() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void scan_settings();
    void probe_section(const QString& app, const QString& section);
    void delete_selected();

    std::vector<QString> applications_;
    std::vector<QString> sections_;
    int listed_ = 0;
    int highest_ = 0; // highest box index created so far
};
