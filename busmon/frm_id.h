#pragma once
// The ID dialog: the user picks the ID letter of an instrument to add to the
// ID string (the upper-case letters it does not hold) or to delete from it
// (its letters in order). A letter to add counts only when an instrument
// answers to it; a letter to delete is taken at once, since an instrument
// that has gone silent must be removable. The dialog then closes with the
// letter in new_id.
#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

class frm_id : public QDialog {
    Q_OBJECT
public:
    frm_id(const QString& id_string, bool delete_id, QWidget* parent = nullptr);
    ~frm_id() override;

    QListWidget* ls_id;
    QPushButton* btn_cancel;

    // The letter picked and confirmed, "" when cancelled or none was.
    const QString& new_id() const { return new_id_; }

    // An entry of the list chosen: in add mode asks the instrument with that
    // letter; in delete mode takes the letter without asking.
    void ls_id_Click(int row);
    void btn_cancel_Click();

    void reject() override;

private:
    QString new_id_;
    bool delete_id_ = false;
    bool loading_ = true;
    bool checking_ = false;
    bool cancelled_ = false;
    int deferred_row_ = -1;
};
